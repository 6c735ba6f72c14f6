// vfont list: the installed fonts as the library lists them.

#include "Commands.h"

#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontLibraryFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vfont {

namespace {

// A JSON string. Text that is not UTF-8 (a system code page) has its high
// bytes taken as Latin-1, so the output stays valid JSON.
std::string JsonString(const std::string& text)
{
    std::u32string characters;
    try {
        characters = DecodeUtf8(text);
    } catch (const InvalidUtf8&) {
        characters.clear();
        // Going through unsigned char keeps byte 0xE9 as U+00E9; a signed char would turn it into
        // a huge, invalid code point.
        for (char c : text) characters.push_back(static_cast<unsigned char>(c));
    }
    std::string json = "\"";
    for (char32_t c : characters) {
        if (c == U'"' || c == U'\\') {
            json.push_back('\\');
            json.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            json += EncodeUtf8(std::u32string(1, c));
        }
    }
    return json + "\"";
}

int RunList(bool json)
{
    std::unordered_map<std::string, std::string> fonts;
    if (!Velquin::VFontLibraryFT::ListSystemFonts(fonts)) {
        throw ToolError(kExitFailure, "cannot read the list of installed fonts");
    }
    // The map has no fixed order, so the entries are copied and sorted by key to make the output
    // repeatable. The order is bytewise, so capitals come before small letters.
    std::vector<std::pair<std::string, std::string>> sorted(fonts.begin(), fonts.end());
    std::sort(sorted.begin(), sorted.end());
    if (json) {
        std::cout << "[";
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // The separator is written before each entry, which leaves no comma after the last
            // one. An empty list prints as "[]".
            std::cout << (i == 0 ? "\n" : ",\n") << "  {\"key\": " << JsonString(sorted[i].first)
                      << ", \"path\": " << JsonString(sorted[i].second) << "}";
        }
        std::cout << (sorted.empty() ? "]\n" : "\n]\n");
    } else {
        for (const auto& font : sorted) {
            // Unlike the JSON form, this writes the bytes as listed, with no decoding or escaping.
            std::cout << font.first << "\t" << font.second << "\n";
        }
    }
    return kExitOk;
}

} // namespace

Command AddListCommand(CLI::App& app)
{
    // Parsing writes to the flag after this function has returned, so it cannot be a local
    // variable. The returned run function holds a share of it, and must therefore stay alive until
    // parsing is done.
    auto json = std::make_shared<bool>(false);
    CLI::App* command = app.add_subcommand("list", "the installed fonts, one per line: key, a tab, path");
    command->add_flag("--json", *json, "print a JSON array of {key, path} instead");
    return {command, [json] { return RunList(*json); }};
}

} // namespace vfont
