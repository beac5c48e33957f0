// Korean texts of the settings vocabulary: paper type names and the labels of the quality,
// roll paper back tension and platen gap lists. The values behind them are shared by every
// language (properties/vocabulary_build.h).
#include "properties/vocabulary_build.h"

namespace {

constexpr vocabulary_build::Vocabulary_Texts kVocabularyTexts{
    .languageTag = L"ko",
    .paperTypeNames = {
        L"일반 용지",     // paper01, paper11
        L"코팅 용지",     // paper02, paper12
        L"트레이싱지",     // paper03, paper13
        L"고중량 코팅 용지", // paper04, paper14
        L"무광 필름",     // paper05, paper15
        L"반투명 본드지",   // paper06, paper16
        L"캔버스",       // paper07
        L"백릿 필름",     // paper08
        L"광택 인화지",    // paper09
        L"반광택 인화지",   // paper10
    },
    .colorCorrectLabels = {L"ZERNA 표준(sRGB)", L"차트 및 그래프"},
    .rollTensionLabels = {L"자동", L"보통", L"높음", L"매우 높음"},
    .platenGapLabels = {L"자동", L"더 넓음", L"넓음", L"표준", L"좁음"},
};

}  // namespace

#include "properties/vocabulary_tables.inc"
