// Passwords as balvore-inspect shows them: masked, unless --show-secrets
// asks for them, wherever a command would show one (a record's Password, a
// template's PASSWORD, a PASSWORD line of BALVORE.CFG).
#pragma once

#include <string>
#include <string_view>

#include "inspect/listing.h"
#include "inspect/settings_check.h"

namespace balvore::inspect {

// What a password is shown as.
inline constexpr std::string_view kMaskedSecret = "******";

// A secret as shown: nothing stays nothing, anything else is masked unless
// `show`.
std::string ShownSecret(std::string_view secret, bool show);

// The value of a template field, by its keyword, as shown.
std::string ShownTemplateValue(std::string_view keyword, std::string value,
                               bool show);

// Masks the passwords of BALVORE.CFG's lines, as the reader found them: in
// the line as read and as cleaned, the value of every PASSWORD that acted
// and the second word of a line that starts with a PASSWORD that did not
// (one outside a block), and what each stored.
void MaskLineSecrets(SettingsCheck& check);

// Masks the Password field of a decoded MAREAS record, its value and text.
void MaskRecordSecrets(FieldList& fields);

// Passes every field on to `sink`, a MAREAS record's Password masked.
class SecretMaskingSink : public FieldSink {
 public:
  explicit SecretMaskingSink(FieldSink& sink) : sink_(sink) {}
  void Number(std::string_view name, int64_t value) override {
    sink_.Number(name, value);
  }
  void Number(std::string_view name, int64_t value,
              std::string_view text) override {
    sink_.Number(name, value, text);
  }
  void Text(std::string_view name, std::string_view utf8) override;
  void Flag(std::string_view name, bool on) override { sink_.Flag(name, on); }
  void Word(std::string_view name, int64_t value,
            std::string_view word) override {
    sink_.Word(name, value, word);
  }
  void Words(std::string_view name, int64_t value,
             std::span<const std::string> words) override {
    sink_.Words(name, value, words);
  }
  void BeginParts(std::string_view name) override { sink_.BeginParts(name); }
  void EndParts(std::string_view text) override { sink_.EndParts(text); }

 private:
  FieldSink& sink_;
};

}  // namespace balvore::inspect
