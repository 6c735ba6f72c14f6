// vfont mesh --depth: solids in OBJ (with normals) and binary glTF, read back
// (the glTF with tinygltf's own loader, as a viewer would) and measured on the
// blocks fixture, whose glyphs at 64 px are 20 filled cells of 8 x 8 pixels.

#include "TestFonts.h"
#include "ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using VelquinTest::Fixture;
using VelquinTest::RunTool;
using VelquinTest::TemporaryFolder;
using VelquinTest::ToolResult;

const std::string kBlocks = Fixture("velquin-blocks.ttf");
// With the two constants below, a plain solid of either glyph measures 20 x 64 x 4 = 5120 cubic
// pixels, the volume that both the OBJ and the glTF are held to.
constexpr double kCellArea = 64.0;      // square pixels
constexpr int kCellsPerGlyph = 20;      // in both A and O
// The tests also spell this depth out as the argument "4" and as the z literal -4, so a change
// here has to be made there too.
constexpr double kDepth = 4.0;

using Vertex = std::array<float, 3>;

// Triangles by their corners' positions and normals.
struct Solid {
    std::string error;
    // Positions and normals run in parallel: entry i of one belongs to entry i of the other. The
    // OBJ reader stores a fresh entry for each face corner, while the glTF test keeps the file's
    // shared vertices.
    std::vector<Vertex> positions;
    std::vector<Vertex> normals;
    // Three in a row make a triangle, and their order gives the direction it faces.
    std::vector<std::uint32_t> indices;
};

// Volume by the divergence theorem (positive when the faces point outward),
// and whether every edge is run along as often in each direction.
struct Measure {
    double volume = 0.0;
    // Starts true and is only ever cleared, so a solid without triangles counts as closed; it is
    // the volume, then 0, that gives it away.
    bool closed = true;
    bool unitNormals = true;
};

// Sums signed volumes triangle by triangle while counting directed edges, then looks for an edge
// without its match. Indices are used unchecked, so the caller must make sure they lie within the
// positions. shiftX moves the whole solid along x, which leaves the volume of a closed one the
// same apart from rounding.
Measure MeasureSolid(const Solid& solid, float shiftX = 0.0f)
{
    Measure measure;
    // Keyed by position and not by index, because vertices at a crease are repeated with different
    // normals and would otherwise never pair up. The comparison is exact, so neighbouring
    // triangles must carry bit-equal coordinates.
    std::map<std::pair<Vertex, Vertex>, int> edges;
    for (std::size_t t = 0; t + 2 < solid.indices.size(); t += 3) {
        Vertex p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = solid.positions[solid.indices[t + c]];
            p[c][0] += shiftX;
        }
        const double bx = p[1][0], by = p[1][1], bz = p[1][2];
        const double cx = p[2][0], cy = p[2][1], cz = p[2][2];
        // The signed volume of the tetrahedron from the origin to the triangle, p0 . (p1 x p2) /
        // 6: corners (1,0,0), (0,1,0), (0,0,1) give 1/6, and swapping two of them gives -1/6.
        // Triangles facing the origin subtract what lies outside the solid, so the origin may be
        // anywhere.
        measure.volume += (p[0][0] * (by * cz - bz * cy) + p[0][1] * (bz * cx - bx * cz) +
                           p[0][2] * (bx * cy - by * cx)) / 6.0;
        for (int c = 0; c < 3; ++c) {
            // A triangle with two equal corners adds just its other two edges, which are each
            // other's reverse, so it cannot make a closed solid look open.
            if (p[c] != p[(c + 1) % 3]) ++edges[{p[c], p[(c + 1) % 3]}];
        }
    }
    for (const auto& e : edges) {
        // Counts are compared instead of demanding exactly one, since parts of a solid may touch
        // along an edge: four triangles meeting there give 2 runs each way and still pass, while 2
        // against 1 does not.
        const auto back = edges.find({e.first.second, e.first.first});
        if (back == edges.end() || back->second != e.second) measure.closed = false;
    }
    for (const Vertex& n : solid.normals) {
        // The tolerance leaves room for the rounding of float components.
        if (std::fabs(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) - 1.0) > 1e-5) {
            measure.unitNormals = false;
        }
    }
    return measure;
}

// The OBJ that vfont writes for solids: objects (o), vertices (v), texture
// coordinates (vt), normals (vn), the material library (mtllib), the two
// groups (usemtl faces, usemtl sides) and faces of three v/vt/vn corners, one
// index for all three.
struct ObjSolids {
    std::vector<Solid> objects;
    // One list across the whole file: corner i of the second object is found at the first object's
    // corner count plus i.
    std::vector<std::array<float, 2>> texCoords; // per corner, as the positions of objects
    std::vector<std::string> materials;          // per corner, the group it is in
    std::string library;                         // mtllib's file
};

// Reads line by line and stops at the first fault, leaving its reason in error and returning what
// was read so far, so callers check error before using the result. error must be empty on entry,
// or the loop does not run at all.
ObjSolids ReadSolidObj(const std::string& path, std::string& error)
{
    ObjSolids read;
    std::vector<Solid>& objects = read.objects;
    std::istringstream lines(VelquinTest::ReadFile(path));
    std::string line, material;
    // Kept for the whole file and not per object, because OBJ indices go on counting across "o"
    // lines.
    std::vector<Vertex> positions, normals;
    std::vector<std::array<float, 2>> texCoords;
    while (std::getline(lines, line) && error.empty()) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "o") {
            // Faces that follow go to this newest object; a face before any "o" line ends up as an
            // unexpected line.
            objects.emplace_back();
        } else if (kind == "mtllib") {
            words >> read.library;
        } else if (kind == "usemtl") {
            // Stays in force until the next usemtl, and is copied to each corner below.
            words >> material;
        } else if (kind == "v" || kind == "vn") {
            Vertex v{};
            if (!(words >> v[0] >> v[1] >> v[2])) error = "bad " + kind + ": " + line;
            (kind == "v" ? positions : normals).push_back(v);
        } else if (kind == "vt") {
            std::array<float, 2> t{};
            if (!(words >> t[0] >> t[1])) error = "bad vt: " + line;
            texCoords.push_back(t);
        } else if (kind == "f" && !objects.empty()) {
            std::string corner;
            int corners = 0;
            while (words >> corner) {
                // For "5/5/5" the slashes are at 1 and 3 and all three parts are "5"; for "5//5"
                // they are at 1 and 2 and t is empty. With a slash missing, the substr calls still
                // start within the string, so the test for npos can wait until after them.
                const std::size_t first = corner.find('/');
                const std::size_t second = corner.find('/', first + 1);
                const std::string v = corner.substr(0, first);
                const std::string t = corner.substr(first + 1, second - first - 1);
                const std::string n = second == std::string::npos ? "" : corner.substr(second + 1);
                if (first == std::string::npos || second == std::string::npos || n != v || (!t.empty() && t != v)) {
                    error = "face corner not v/vt/vn or v//vn with one index: " + line;
                    break;
                }
                const long k = std::stol(v);
                // OBJ counts from 1, so 0 is refused, and so are negative, relative indices. The
                // lists hold only what has been read up to here, so a face must come after its
                // vertices.
                if (k < 1 || k > static_cast<long>(positions.size()) || k > static_cast<long>(normals.size()) ||
                    (!t.empty() && k > static_cast<long>(texCoords.size()))) {
                    error = "index out of range: " + line;
                    break;
                }
                Solid& solid = objects.back();
                // Each corner gets its own copy, so the indices simply run 0, 1, 2 and so on
                // within an object. Sharing is lost, which does no harm because the measuring
                // matches edges by position.
                solid.positions.push_back(positions[k - 1]);
                solid.normals.push_back(normals[k - 1]);
                solid.indices.push_back(static_cast<std::uint32_t>(solid.positions.size() - 1));
                // A corner without texture coordinates gets (0, 0), which keeps this list in step
                // with the corners.
                read.texCoords.push_back(t.empty() ? std::array<float, 2>{} : texCoords[k - 1]);
                read.materials.push_back(material);
                ++corners;
            }
            // Refuses quads as well as short faces. A corner that broke off the loop has already
            // set a more precise reason, which is kept.
            if (corners != 3 && error.empty()) error = "face without three corners: " + line;
        } else {
            error = "unexpected line: " + line;
        }
    }
    // Since a corner has one index for all its parts, the lists must be equally long. Texture
    // coordinates may be left out, but then for the whole file.
    if (positions.size() != normals.size() && error.empty()) error = "not one normal per vertex";
    if (!texCoords.empty() && texCoords.size() != positions.size() && error.empty()) {
        error = "not one texture coordinate per vertex";
    }
    return read;
}

class SolidToolTest : public ::testing::Test {
protected:
    // Output names in the arguments are relative, and the tests find the files in this folder
    // afterwards.
    ToolResult Run(const std::vector<std::string>& arguments) { return RunTool(arguments, folder.Path()); }
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TemporaryFolder folder;
};

TEST_F(SolidToolTest, MeshDepthObjHoldsClosedSolidsWithNormals)
{
    const ToolResult result = Run({"mesh", "--font", kBlocks, "--size", "64", "--text", "AO",
                                   "--depth", "4", "-o", "ao.obj"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string error;
    const ObjSolids read = ReadSolidObj(folder / "ao.obj", error);
    const std::vector<Solid>& objects = read.objects;
    ASSERT_EQ(error, "");
    ASSERT_EQ(objects.size(), 2u);
    // The library is named after the output file, with its extension replaced.
    EXPECT_EQ(read.library, "ao.mtl");
    EXPECT_THAT(VelquinTest::ReadFile(folder / "ao.mtl"), HasSubstr("newmtl sides"));
    for (const Solid& solid : objects) {
        const Measure measure = MeasureSolid(solid);
        EXPECT_TRUE(measure.closed);
        EXPECT_TRUE(measure.unitNormals);
        EXPECT_NEAR(measure.volume, kCellsPerGlyph * kCellArea * kDepth, 1e-3);
        for (const Vertex& p : solid.positions) {
            // Compared exactly: without a bevel, vertices lie on the front plane or the back plane
            // and nowhere in between.
            EXPECT_TRUE(p[2] == 0.0f || p[2] == -4.0f) << p[2];
        }
    }
}

// Runs vfont with arguments that write file, a binary glTF, and loads it;
// fails with vfont's or tinygltf's reason.
::testing::AssertionResult MeshToGlb(const std::vector<std::string>& arguments, const std::string& file,
                                     tinygltf::Model& model, std::string& warning)
{
    // Lives only as long as this call, so the tests work from the loaded model and not from the
    // file.
    TemporaryFolder folder;
    const ToolResult result = RunTool(arguments, folder.Path());
    if (result.exitCode != 0) return ::testing::AssertionFailure() << result.err;
    tinygltf::TinyGLTF loader;
    std::string error;
    if (loader.LoadBinaryFromFile(&model, &error, &warning, folder / file)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << ": " << error;
}

TEST_F(SolidToolTest, MeshDepthGlbLoadsAsOneNodePerCharacterAtItsPenPosition)
{
    tinygltf::Model model;
    std::string warning;
    // The space yields neither a mesh nor a node, hence two of each for three characters, but it
    // does move the O.
    ASSERT_TRUE(MeshToGlb({"mesh", "--font", kBlocks, "--size", "64", "--text", "A O",
                                   "--depth", "4", "-o", "ao.glb"}, "ao.glb", model, warning));
    EXPECT_EQ(warning, "");
    ASSERT_EQ(model.meshes.size(), 2u);
    ASSERT_EQ(model.nodes.size(), 2u);
    ASSERT_EQ(model.scenes.size(), 1u);
    EXPECT_EQ(model.scenes[0].nodes, (std::vector<int>{0, 1}));
    EXPECT_EQ(model.nodes[0].name, "U+0041");
    EXPECT_EQ(model.nodes[1].name, "U+004F");

    // Copies an accessor out as three floats per element. It is meant for tightly packed float
    // triples such as POSITION and NORMAL: neither the component type nor a stride is looked at.
    auto floats = [&](int accessorIndex) {
        const tinygltf::Accessor& accessor = model.accessors[accessorIndex];
        const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
        std::vector<Vertex> values(accessor.count);
        std::memcpy(values.data(), model.buffers[view.buffer].data.data() + view.byteOffset + accessor.byteOffset,
                    accessor.count * sizeof(Vertex));
        return values;
    };
    std::vector<double> originX;
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[0].name, "faces");
    EXPECT_EQ(model.materials[1].name, "sides");
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        // The faces with material 0, the sides with material 1, one set of
        // vertices with normals and texture coordinates.
        ASSERT_EQ(model.meshes[m].primitives.size(), 2u);
        const tinygltf::Primitive& primitive = model.meshes[m].primitives[0];
        const tinygltf::Primitive& sides = model.meshes[m].primitives[1];
        EXPECT_EQ(primitive.material, 0);
        EXPECT_EQ(sides.material, 1);
        // Equal attributes mean the same accessors, so the indices of both primitives refer to one
        // set of vertices and may be joined below.
        EXPECT_EQ(primitive.attributes, sides.attributes);
        ASSERT_EQ(primitive.attributes.count("TEXCOORD_0"), 1u);
        ASSERT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
        ASSERT_EQ(sides.mode, TINYGLTF_MODE_TRIANGLES);
        const tinygltf::Accessor& indexAccessor = model.accessors[primitive.indices];
        ASSERT_EQ(indexAccessor.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        const tinygltf::Accessor& sideAccessor = model.accessors[sides.indices];
        const tinygltf::Accessor& position = model.accessors[primitive.attributes.at("POSITION")];
        ASSERT_EQ(position.minValues.size(), 3u);
        ASSERT_EQ(position.maxValues.size(), 3u);
        // The front lies at z = 0 and the depth goes backwards, to -4.
        EXPECT_DOUBLE_EQ(position.minValues[2], -4.0);
        EXPECT_DOUBLE_EQ(position.maxValues[2], 0.0);

        Solid solid;
        solid.positions = floats(primitive.attributes.at("POSITION"));
        solid.normals = floats(primitive.attributes.at("NORMAL"));
        ASSERT_EQ(solid.normals.size(), solid.positions.size());
        // The faces alone or the sides alone are an open surface; only both index lists together
        // make the solid that can be measured.
        for (const tinygltf::Accessor* accessor : {&indexAccessor, &sideAccessor}) {
            const tinygltf::BufferView& view = model.bufferViews[accessor->bufferView];
            const std::size_t before = solid.indices.size();
            solid.indices.resize(before + accessor->count);
            std::memcpy(solid.indices.data() + before, model.buffers[view.buffer].data.data() + view.byteOffset,
                        accessor->count * sizeof(std::uint32_t));
        }
        // Has to come before the measuring, which does not check its indices.
        for (const std::uint32_t index : solid.indices) ASSERT_LT(index, solid.positions.size());
        const Measure measure = MeasureSolid(solid);
        EXPECT_TRUE(measure.closed);
        EXPECT_TRUE(measure.unitNormals);
        EXPECT_NEAR(measure.volume, kCellsPerGlyph * kCellArea * kDepth, 1e-3);
        // The loader leaves translation empty when a node has none, so the first node must state
        // its zero position too.
        ASSERT_EQ(model.nodes[m].translation.size(), 3u);
        originX.push_back(model.nodes[m].translation[0]);
    }
    // The blocks font advances 48 pixels a glyph; the space moves the pen on.
    EXPECT_DOUBLE_EQ(originX[0], 0.0);
    // Had the space not counted, the O would sit at exactly 48.
    EXPECT_GT(originX[1], 48.0);
}

// Without a depth the mesh has no extent in z, and its normals are exactly (0, 0, 1), so no
// tolerance is needed.
TEST_F(SolidToolTest, MeshGlbWithoutDepthIsTheFlatMeshFacingUp)
{
    tinygltf::Model model;
    std::string warning;
    ASSERT_TRUE(MeshToGlb({"mesh", "--font", kBlocks, "--size", "64", "--text", "A", "-o", "a.glb"}, "a.glb", model, warning));
    ASSERT_EQ(model.meshes.size(), 1u);
    const tinygltf::Accessor& normal = model.accessors[model.meshes[0].primitives[0].attributes.at("NORMAL")];
    const tinygltf::BufferView& view = model.bufferViews[normal.bufferView];
    std::vector<Vertex> normals(normal.count);
    std::memcpy(normals.data(), model.buffers[0].data.data() + view.byteOffset, normal.count * sizeof(Vertex));
    for (const Vertex& n : normals) EXPECT_EQ(n, (Vertex{0.0f, 0.0f, 1.0f}));
    const tinygltf::Accessor& position = model.accessors[model.meshes[0].primitives[0].attributes.at("POSITION")];
    EXPECT_DOUBLE_EQ(position.minValues[2], 0.0);
    EXPECT_DOUBLE_EQ(position.maxValues[2], 0.0);
}

// --bevel: closed solids whose faces are inset and whose volume is less than
// the unbevelled one's, the faces' and the sides' groups with texture
// coordinates (on the faces u, v = the glyph's own x, y, which differ from the
// placed positions by the pen position; v = z on the sides), and --scale em
// giving the same solid in ems.
TEST_F(SolidToolTest, MeshBevelObjHoldsClosedBevelledSolidsInTwoGroups)
{
    // Both rounds write the same file name, and each reads its own output before the next run
    // replaces it.
    for (const std::string scale : {"1", "em"}) {
        const ToolResult result = Run({"mesh", "--font", kBlocks, "--size", "64", "--text", "AO", "--depth", "4",
                                       "--bevel", "1,1,3", "--scale", scale, "-o", "ao.obj"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The size is 64 pixels to the em, so the depth of 4 becomes 4 / 64 = 0.0625.
        const double unit = scale == "em" ? 1.0 / 64.0 : 1.0;
        std::string error;
        const ObjSolids read = ReadSolidObj(folder / "ao.obj", error);
        ASSERT_EQ(error, "");
        ASSERT_EQ(read.objects.size(), 2u);
        // Not reset between objects, because texCoords and materials are single lists over the
        // file.
        std::size_t corner = 0;
        std::map<std::string, std::size_t> perGroup;
        for (const Solid& solid : read.objects) {
            bool first = true;
            double penX = 0.0, penY = 0.0;
            const Measure measure = MeasureSolid(solid);
            EXPECT_TRUE(measure.closed) << scale;
            EXPECT_TRUE(measure.unitNormals) << scale;
            // Volume goes with the cube of the scale: 5120 cubic pixels become 5120 / 262144 =
            // 0.01953125 cubic ems.
            const double plain = kCellsPerGlyph * kCellArea * kDepth * unit * unit * unit;
            EXPECT_GT(measure.volume, 0.8 * plain) << scale;
            // The margin is relative because a fixed one such as 1e-3 would be about 5 percent of
            // the volume in ems.
            EXPECT_LT(measure.volume, plain - 1e-6 * plain) << scale;
            for (std::size_t i = 0; i < solid.positions.size(); ++i, ++corner) {
                const Vertex& p = solid.positions[i];
                EXPECT_TRUE(p[2] <= 0.0f && p[2] >= -4.0f * unit) << p[2];
                const std::array<float, 2>& t = read.texCoords[corner];
                ++perGroup[read.materials[corner]];
                if (read.materials[corner] == "faces") {
                    EXPECT_TRUE(p[2] == 0.0f || p[2] == static_cast<float>(-4.0 * unit));
                    // The pen position is not in the OBJ, so the first face corner of each object
                    // supplies it and the object's other face corners must agree with it.
                    if (first) {
                        penX = p[0] - t[0];
                        penY = p[1] - t[1];
                        first = false;
                    }
                    EXPECT_NEAR(p[0] - t[0], penX, 2e-3 * unit);
                    EXPECT_NEAR(p[1] - t[1], penY, 2e-3 * unit);
                } else {
                    EXPECT_NEAR(t[1], p[2], 1e-3 * unit);
                }
            }
        }
        // Checked before the lookups below, since operator[] would add a missing group and make
        // the size 2.
        EXPECT_EQ(perGroup.size(), 2u);
        EXPECT_GT(perGroup["faces"], 0u);
        EXPECT_GT(perGroup["sides"], 0u);
    }
}

// A repeated glyph is one glTF mesh, instanced by one node per occurrence at
// its pen position; the OBJ of the same text still has every occurrence.
TEST_F(SolidToolTest, MeshGlbInstancesRepeatedGlyphs)
{
    tinygltf::Model model;
    std::string warning;
    // Five glyphs of two kinds; the line break gets no node of its own.
    ASSERT_TRUE(MeshToGlb({"mesh", "--font", kBlocks, "--size", "64", "--text", "AOAA\nO", "-o", "aoaa.glb"}, "aoaa.glb", model, warning));
    ASSERT_EQ(model.meshes.size(), 2u);
    ASSERT_EQ(model.nodes.size(), 5u);
    EXPECT_EQ(model.scenes[0].nodes.size(), 5u);
    const std::vector<int> meshOfNode = {model.nodes[0].mesh, model.nodes[1].mesh, model.nodes[2].mesh,
                                         model.nodes[3].mesh, model.nodes[4].mesh};
    // Meshes are numbered in the order their glyphs first appear: A is 0, O is 1.
    EXPECT_EQ(meshOfNode, (std::vector<int>{0, 1, 0, 0, 1}));
    // Pen positions: 48 pixels a glyph, the second line one line height down.
    for (int n = 0; n < 4; ++n) {
        EXPECT_DOUBLE_EQ(model.nodes[static_cast<std::size_t>(n)].translation[0], 48.0 * n);
        EXPECT_DOUBLE_EQ(model.nodes[static_cast<std::size_t>(n)].translation[1], 0.0);
    }
    EXPECT_DOUBLE_EQ(model.nodes[4].translation[0], 0.0);
    // y points up, so a lower line is negative; the exact line height is left open.
    EXPECT_LT(model.nodes[4].translation[1], 0.0);

    const ToolResult obj =
        Run({"mesh", "--font", kBlocks, "--size", "64", "--text", "AOAA\nO", "-o", "aoaa.obj"});
    ASSERT_EQ(obj.exitCode, 0) << obj.err;
    const std::string text = VelquinTest::ReadFile(folder / "aoaa.obj");
    std::size_t objects = 0;
    // The leading line break makes sure that only an "o" at the start of a line counts.
    for (std::size_t at = text.find("\no "); at != std::string::npos; at = text.find("\no ", at + 1)) ++objects;
    EXPECT_EQ(objects, 5u);
}

struct DepthError {
    const char* name;
    // Appended to the mesh command and its font.
    std::vector<std::string> arguments;
    // A part of the expected error output, not the whole of it.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DepthError; failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const DepthError& c, std::ostream* os) { *os << c.name; }

class SolidToolErrors : public SolidToolTest, public ::testing::WithParamInterface<DepthError> {};

TEST_P(SolidToolErrors, RefuseWithAUsageErrorAndWriteNothing)
{
    std::vector<std::string> arguments{"mesh", "--font", kBlocks};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr(GetParam().message));
    // Checks that the refusal comes before any output is opened: no partial mesh and no material
    // library may be left behind.
    EXPECT_TRUE(folder.Entries().empty());
}

// Several values sit just past a limit: 1e40 is finite as a double but beyond the float maximum of
// about 3.4e38, a bevel depth of 2.5 needs 2 x 2.5 = 5 of the 4 available, and 0 and 65 segments
// lie on either side of 1 to 64. The lambda turns each name into part of the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolidToolErrors,
    ::testing::Values(
        DepthError{"DepthZero", {"--depth", "0", "-o", "x.obj"}, "--depth: needs a positive number"},
        DepthError{"DepthNegative", {"--depth", "-2", "-o", "x.obj"}, "--depth"},
        DepthError{"DepthNotANumber", {"--depth", "nan", "-o", "x.obj"}, "--depth: needs a positive number"},
        DepthError{"DepthInfinite", {"--depth", "inf", "-o", "x.glb"}, "--depth: needs a positive number"},
        DepthError{"DepthBeyondFloat", {"--depth", "1e40", "-o", "x.glb"}, "--depth: needs a positive number"},
        DepthError{"DepthWithSvg", {"--depth", "3", "-o", "x.svg"}, "SVG cannot show"},
        DepthError{"BevelWithoutDepth", {"--bevel", "1", "-o", "x.obj"}, "--bevel needs --depth"},
        DepthError{"BevelZero", {"--depth", "4", "--bevel", "0", "-o", "x.obj"}, "needs positive numbers"},
        DepthError{"BevelNotANumber", {"--depth", "4", "--bevel", "one", "-o", "x.obj"}, "needs positive numbers"},
        DepthError{"BevelDepthNegative", {"--depth", "4", "--bevel", "1,-1", "-o", "x.obj"}, "needs positive"},
        DepthError{"BevelTooDeep", {"--depth", "4", "--bevel", "1,2.5", "-o", "x.obj"}, "twice the bevel's depth"},
        DepthError{"BevelNoSegments", {"--depth", "4", "--bevel", "1,1,0", "-o", "x.obj"}, "from 1 to 64"},
        DepthError{"BevelTooManySegments", {"--depth", "4", "--bevel", "1,1,65", "-o", "x.obj"}, "from 1 to 64"},
        DepthError{"BevelFourNumbers", {"--depth", "4", "--bevel", "1,1,4,4", "-o", "x.obj"}, "at most three"},
        DepthError{"ScaleZero", {"--scale", "0", "-o", "x.obj"}, "--scale 0: needs a positive number"},
        DepthError{"ScaleWord", {"--scale", "ems", "-o", "x.obj"}, "--scale ems"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
