// Spanish texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"sp",
    .paperTypeNames = {
        L"Papel normal",                    // paper01, paper11
        L"Papel estucado",                  // paper02, paper12
        L"Papel de calco",                  // paper03, paper13
        L"Papel estucado grueso",           // paper04, paper14
        L"Película mate",                   // paper05, paper15
        L"Papel bond translúcido",          // paper06, paper16
        L"Lienzo",                          // paper07
        L"Película retroiluminada",         // paper08
        L"Papel fotográfico brillante",     // paper09
        L"Papel fotográfico semibrillante", // paper10
    },
    .colorCorrectLabels = {L"ZERNA Estándar (sRGB)", L"Gráficos y diagramas"},
    .rollTensionLabels = {L"Automática", L"Normal", L"Alta", L"Muy alta"},
    .platenGapLabels = {L"Automática", L"Más ancha", L"Ancha", L"Estándar", L"Estrecha"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
