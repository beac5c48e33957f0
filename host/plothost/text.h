// Text helpers of the host: wide texts (UTF-32 wchar_t) to and from UTF-8, and Windows paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plothost {

// UTF-8 form of a wide text; characters that are no Unicode scalar value become U+FFFD.
std::string narrow(std::wstring_view text);
// Wide form of a UTF-8 text; a byte sequence that is no UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view text);

// The text fit for a one-line message: control characters (a line break, a carriage return, an
// escape...) are shown as \xNN, so that nothing a file holds can break or rewrite the line.
std::string one_line(std::string_view text);
// A text that a message quotes, held short: at most its first 60 bytes, cut where a character
// starts, with "..." when something was cut.
std::string excerpt(std::string_view text);

// The Windows path (drive Z: for the Unix root) of a Linux path, made absolute first.
std::wstring windows_path(const std::filesystem::path& path);

}  // namespace plothost
