// The language setting and the recorded help requests.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <hcreg/hcreg.h>

namespace {

TEST(HcregTest, LanguageFolderIsTheHostsSetting) {
  EXPECT_STREQ(GetLanguage(), L"en") << "default";
  hcreg::set_language(L"ge");
  EXPECT_STREQ(GetLanguage(), L"ge");
  hcreg::set_language(L"");
  ASSERT_NE(GetLanguage(), nullptr) << "an empty name is a text, not null";
  EXPECT_STREQ(GetLanguage(), L"");
  hcreg::set_language(L"en");
}

TEST(HcregTest, HelpRequestsAreRecordedInOrder) {
  hcreg::clear_help_requests();
  EXPECT_TRUE(_DoHtmlHelp(L"drv_zerna_QZ46X86X_en.chm", L"html/menu02", 0));
  EXPECT_TRUE(_DoHtmlHelp(L"other.chm", nullptr, 15));
  EXPECT_FALSE(_DoHtmlHelp(L"", L"html/menu01", 0)) << "no file, nothing opened";
  EXPECT_FALSE(_DoHtmlHelp(nullptr, L"html/menu01", 0));
  const auto& log = hcreg::help_requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].help_file, L"drv_zerna_QZ46X86X_en.chm");
  EXPECT_EQ(log[0].topic, L"html/menu02");
  EXPECT_EQ(log[0].command, 0u);
  EXPECT_EQ(log[1].topic, L"");
  EXPECT_EQ(log[1].command, 15u);
  hcreg::clear_help_requests();
  EXPECT_TRUE(hcreg::help_requests().empty());
}

// There is no viewer: a host that asks for it sees each request as one line, in UTF-8 whatever the
// C locale is; without the echo the requests are only recorded.
TEST(HcregTest, HelpRequestsAreShownOnStandardErrorWhenTheHostAsks) {
  hcreg::clear_help_requests();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(_DoHtmlHelp(L"drv_zerna_QZ46X86X_en.chm", L"html/menu02", 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "silent until the host asks";
  hcreg::set_help_echo(true);
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(_DoHtmlHelp(L"drv_zerna_qz46x86x_ko.chm", L"html/menu02", 0));
  EXPECT_TRUE(_DoHtmlHelp(L"도움말.chm", nullptr, 0));
  EXPECT_FALSE(_DoHtmlHelp(L"", L"html/menu01", 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[help] drv_zerna_qz46x86x_ko.chm, topic html/menu02\n[help] 도움말.chm\n");
  std::setlocale(LC_ALL, saved.c_str());
  hcreg::set_help_echo(false);
  EXPECT_EQ(hcreg::help_requests().size(), 3u);
  hcreg::clear_help_requests();
}

}  // namespace
