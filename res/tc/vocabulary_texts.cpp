// Traditional Chinese texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"tc",
    .paperTypeNames = {
        L"普通紙",    // paper01, paper11
        L"塗佈紙",    // paper02, paper12
        L"描圖紙",    // paper03, paper13
        L"厚磅塗佈紙",  // paper04, paper14
        L"霧面膠片",   // paper05, paper15
        L"半透明證券紙", // paper06, paper16
        L"畫布",     // paper07
        L"背光膠片",   // paper08
        L"光面相紙",   // paper09
        L"半光面相紙",  // paper10
    },
    .colorCorrectLabels = {L"ZERNA 標準 (sRGB)", L"圖表和圖形"},
    .rollTensionLabels = {L"自動", L"正常", L"高", L"超高"},
    .platenGapLabels = {L"自動", L"更寬", L"寬", L"標準", L"窄"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
