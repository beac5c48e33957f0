// German texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"ge",
    .paperTypeNames = {
        L"Normalpapier",                 // paper01, paper11
        L"Gestrichenes Papier",          // paper02, paper12
        L"Transparentpapier",            // paper03, paper13
        L"Schweres gestrichenes Papier", // paper04, paper14
        L"Mattfolie",                    // paper05, paper15
        L"Transluzentes Bondpapier",     // paper06, paper16
        L"Leinwand",                     // paper07
        L"Backlit-Folie",                // paper08
        L"Glänzendes Fotopapier",        // paper09
        L"Seidenglänzendes Fotopapier",  // paper10
    },
    .colorCorrectLabels = {L"ZERNA Standard (sRGB)", L"Diagramme und Grafiken"},
    .rollTensionLabels = {L"Automatisch", L"Normal", L"Hoch", L"Sehr hoch"},
    .platenGapLabels = {L"Automatisch", L"Breiter", L"Breit", L"Standard", L"Schmal"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
