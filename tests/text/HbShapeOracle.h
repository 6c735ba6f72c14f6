#ifndef VELQUIN_TESTS_TEXT_HBSHAPEORACLE_H
#define VELQUIN_TESTS_TEXT_HBSHAPEORACLE_H

// Shaping cases (shaping-cases.txt's format) and hb-shape's output for them,
// as RunHbShape.cmake writes it at build time.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace VelquinTest {
namespace Oracle {

struct OracleGlyph {
    unsigned int glyph = 0;
    std::size_t cluster = 0;
    float xOffset = 0, yOffset = 0, xAdvance = 0, yAdvance = 0;
};

// One directional run of the line, as FriBiDi should find it: its bytes and
// its direction. Listed in visual order, left to right.
struct ShapedRun {
    std::size_t offset = 0, length = 0;
};

struct OracleCase {
    std::string name;
    std::string font;
    int size = 0;
    std::string features; // "-": the font's defaults, as LayOutText shapes
    std::vector<ShapedRun> runs;
    std::string text;
};

inline void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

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

// The cases of a file in shaping-cases.txt's format.
inline std::vector<OracleCase> LoadCases(const char* path)
{
    std::vector<OracleCase> cases;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = Split(line, '|');
        if (fields.size() != 6) {
            continue;
        }
        OracleCase c;
        c.name = fields[0];
        c.font = fields[1];
        c.size = std::stoi(fields[2]);
        c.features = fields[3];
        c.text = fields[5];
        if (fields[4] == "-") {
            c.runs.push_back({0, c.text.size()});
        } else {
            for (const std::string& run : Split(fields[4], ',')) {
                const std::vector<std::string> parts = Split(run, ':');
                c.runs.push_back({std::stoul(parts.at(0)), std::stoul(parts.at(1))});
            }
        }
        cases.push_back(c);
    }
    return cases;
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

// hb-shape's output for run `index` of a case (RunHbShape.cmake wrote it
// into folder); false where there is none.
inline bool ReadOracle(const char* folder, const std::string& name, std::size_t index,
                       std::vector<OracleGlyph>& glyphs)
{
    std::ifstream file(std::string(folder) + "/" + name + "." +
                           std::to_string(index) + ".txt",
                       std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (out.find('[') == std::string::npos) {
        return false;
    }
    glyphs = ParseHbShape(out);
    return true;
}

} // namespace Oracle
} // namespace VelquinTest

#endif
