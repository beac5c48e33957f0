// Italian texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"it",
    .paperTypeNames = {
        L"Carta comune",                 // paper01, paper11
        L"Carta patinata",               // paper02, paper12
        L"Carta da lucido",              // paper03, paper13
        L"Carta patinata pesante",       // paper04, paper14
        L"Pellicola opaca",              // paper05, paper15
        L"Carta bond traslucida",        // paper06, paper16
        L"Tela",                         // paper07
        L"Pellicola retroilluminata",    // paper08
        L"Carta fotografica lucida",     // paper09
        L"Carta fotografica semilucida", // paper10
    },
    .colorCorrectLabels = {L"ZERNA Standard (sRGB)", L"Grafici e diagrammi"},
    .rollTensionLabels = {L"Automatica", L"Normale", L"Alta", L"Molto alta"},
    .platenGapLabels = {L"Automatica", L"Più ampia", L"Ampia", L"Standard", L"Stretta"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
