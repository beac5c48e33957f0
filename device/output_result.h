// Messages for the result codes of the printer output module.
#pragma once

#include <cstdint>

// The messages in the build's language; each language folder defines outputResultTexts
// (res/<lang>/output_texts.cpp).
struct Output_Result_Texts {
  const wchar_t* procedureViolation;  // -2
  const wchar_t* memoryWriteFailed;   // -4
  const wchar_t* badHandle;           // -5
  const wchar_t* unidentified;        // -10
  const wchar_t* spoolerError;        // -15
  const wchar_t* otherError;          // any other code
};
extern const Output_Result_Texts outputResultTexts;

// The message for a module result code; the "other error" text for every code without its own.
const wchar_t* output_result_text(int32_t code);

// The same message assigned to a string of the class library (any string assignable from a wide text).
template <typename String>
void output_result_text(int32_t code, String& text) {
  text = output_result_text(code);
}
