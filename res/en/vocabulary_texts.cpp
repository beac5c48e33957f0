// English texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"en",
    .paperTypeNames = {
        L"Plain Paper",               // paper01, paper11
        L"Coated Paper",              // paper02, paper12
        L"Tracing Paper",             // paper03, paper13
        L"Heavyweight Coated Paper",  // paper04, paper14
        L"Matte Film",                // paper05, paper15
        L"Translucent Bond",          // paper06, paper16
        L"Canvas",                    // paper07
        L"Backlit Film",              // paper08
        L"Glossy Photo Paper",        // paper09
        L"Semi-Gloss Photo Paper",    // paper10
    },
    .colorCorrectLabels = {L"ZERNA Standard (sRGB)", L"Charts and Graphs"},
    .rollTensionLabels = {L"Auto", L"Normal", L"High", L"Extra High"},
    .platenGapLabels = {L"Auto", L"Wider", L"Wide", L"Standard", L"Narrow"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
