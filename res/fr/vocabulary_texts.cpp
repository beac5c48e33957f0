// French texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"fr",
    .paperTypeNames = {
        L"Papier ordinaire",           // paper01, paper11
        L"Papier couché",              // paper02, paper12
        L"Papier calque",              // paper03, paper13
        L"Papier couché épais",        // paper04, paper14
        L"Film mat",                   // paper05, paper15
        L"Papier bond translucide",    // paper06, paper16
        L"Toile",                      // paper07
        L"Film rétroéclairé",          // paper08
        L"Papier photo brillant",      // paper09
        L"Papier photo semi-brillant", // paper10
    },
    .colorCorrectLabels = {L"ZERNA Standard (sRGB)", L"Graphiques et diagrammes"},
    .rollTensionLabels = {L"Auto", L"Normale", L"Élevée", L"Très élevée"},
    .platenGapLabels = {L"Auto", L"Plus large", L"Large", L"Standard", L"Étroit"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
