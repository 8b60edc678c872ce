// Reading a palette file of any supported kind, chosen by the file name's extension.
#include "engine/io/PaletteLibrary.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PaletteLibrary {
namespace {

struct NameParts {
  std::string stem;       // the name without ".extension"
  std::string extension;  // in lower case; empty when there is none
};

// A name's extension is the text after the last full stop of its last path component,
// unless that full stop begins the component (a hidden file) or ends it.
NameParts splitExtension(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot <= componentStart || dot + 1 == fileName.size()) {
    return {std::string(fileName), ""};
  }
  std::string extension(fileName.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return {std::string(fileName.substr(0, dot)), extension};
}

}  // namespace

Palette read(std::span<const std::uint8_t> data, std::string_view fileName) {
  const NameParts name = splitExtension(fileName);
  if (name.extension == "aco") return readACO(data, name.stem);
  const std::string text = validUtf8(data);
  if (name.extension == "gpl" || text.starts_with("GIMP Palette")) return readGPL(text, name.stem);
  return readHexList(text, name.stem);
}

}  // namespace lumatel::PaletteLibrary
