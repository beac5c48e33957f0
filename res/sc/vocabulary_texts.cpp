// Simplified Chinese texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"sc",
    .paperTypeNames = {
        L"普通纸",    // paper01, paper11
        L"涂层纸",    // paper02, paper12
        L"描图纸",    // paper03, paper13
        L"重磅涂层纸",  // paper04, paper14
        L"亚光胶片",   // paper05, paper15
        L"半透明证券纸", // paper06, paper16
        L"画布",     // paper07
        L"背光胶片",   // paper08
        L"光面相纸",   // paper09
        L"半光面相纸",  // paper10
    },
    .colorCorrectLabels = {L"ZERNA 标准 (sRGB)", L"图表和图形"},
    .rollTensionLabels = {L"自动", L"正常", L"高", L"超高"},
    .platenGapLabels = {L"自动", L"更宽", L"宽", L"标准", L"窄"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
