#pragma once
// A font loaded from TrueType/OpenType bytes.

#include <optional>
#include <string>

#include "runtime/Bytes.h"

namespace lime::text {

class Font : public runtime::Object {
public:
  Font() = default;
  explicit Font(std::optional<std::string> name) : name(std::move(name)) {}

  // The font's name; a font loaded with a null name takes the family
  // stored in its data.
  std::optional<std::string> name;

  // Loads the font from bytes (held by the font). Data FreeType cannot read
  // leaves the font without a face and the name unchanged.
  virtual void __fromBytes(const runtime::BytesPtr& bytes);
  const runtime::BytesPtr& __data() const { return data_; }

protected:
  runtime::BytesPtr data_;
};

}  // namespace lime::text
