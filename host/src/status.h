// The host's one error convention: an operation that can fail returns a
// Status, either success or a failure with a short lower-case text. Nothing
// is thrown across a module's boundary.
#pragma once

#include <string>
#include <utility>

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status fail(std::string text) {
    Status s;
    s.text_ = text.empty() ? "failed" : std::move(text);
    return s;
  }
  bool ok() const { return text_.empty(); }
  // "" on success.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
