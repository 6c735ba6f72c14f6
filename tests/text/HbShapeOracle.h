/*
 * Turns hb-shape's saved text into glyph records that tests compare with the library's layout.
 * ReadOracle finds the file by case name and run index, and passes its text to ParseHbShape, which
 * reads the glyphs between the brackets. Split serves the tests that read the case files
 * themselves.
 */
#ifndef VELQUIN_TESTS_TEXT_HBSHAPEORACLE_H
#define VELQUIN_TESTS_TEXT_HBSHAPEORACLE_H

// hb-shape's output, as RunHbShape.cmake writes it at build time for the
// runs of a file of shaping cases (shaping-cases.txt's format).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace VelquinTest {
namespace Oracle {

struct OracleGlyph {
    unsigned int glyph = 0;
    // Counted from the start of the run, so a test of a longer text adds the run's byte offset.
    std::size_t cluster = 0;
    float xOffset = 0, yOffset = 0, xAdvance = 0, yAdvance = 0;
};

// Empty fields between separators are kept but a last empty one is not: "a||b" gives three fields,
// "a|" one.
inline std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, separator)) {
        fields.push_back(field);
    }
    return fields;
}

inline std::vector<OracleGlyph> ParseHbShape(const std::string& out)
{
    std::vector<OracleGlyph> glyphs;
    std::string body = out.substr(out.find('[') + 1);
    body = body.substr(0, body.find(']'));
    std::stringstream items(body);
    std::string item;
    while (std::getline(items, item, '|')) {
        OracleGlyph g;
        unsigned long cluster = 0;
        double xo = 0, yo = 0, xa = 0, ya = 0;
        // Offsets appear only where there are some: "36=0@10,-5+600" or "36=0+600". Values absent
        // from the item stay 0.
        if (item.find('@') != std::string::npos) {
            std::sscanf(item.c_str(), "%u=%lu@%lf,%lf+%lf,%lf", &g.glyph, &cluster, &xo, &yo, &xa, &ya);
        } else {
            std::sscanf(item.c_str(), "%u=%lu+%lf,%lf", &g.glyph, &cluster, &xa, &ya);
        }
        g.cluster = cluster;
        g.xOffset = static_cast<float>(xo);
        g.yOffset = static_cast<float>(yo);
        g.xAdvance = static_cast<float>(xa);
        g.yAdvance = static_cast<float>(ya);
        glyphs.push_back(g);
    }
    return glyphs;
}

// hb-shape's output for run `index` of a case, in folder; false where there
// is none.
inline bool ReadOracle(const char* folder, const std::string& name, std::size_t index,
                       std::vector<OracleGlyph>& glyphs)
{
    std::ifstream file(std::string(folder) + "/" + name + "." + std::to_string(index) + ".txt",
                       std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that does not open reads as empty and ends here too, leaving glyphs untouched.
    if (out.find('[') == std::string::npos) {
        return false;
    }
    glyphs = ParseHbShape(out);
    return true;
}

} // namespace Oracle
} // namespace VelquinTest

#endif
