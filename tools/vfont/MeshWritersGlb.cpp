// The binary glTF writer, apart from the text writers: the one file that
// includes tinygltf's large header.

#include "MeshWriters.h"

#include "OutputFile.h"
#include "Text.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace vfont {

namespace {

// Appends the values to the buffer and returns the view that holds them.
template <class T>
int AddView(tinygltf::Model& model, const std::vector<T>& values, int target)
{
    // Buffer 0 must exist before the first call; WriteGlb adds it. Views are laid end to end: for
    // three vertices the positions take bytes 0 to 35 and the normals start at 36. T has to stay a
    // 4-byte type, as float and unsigned int are here, or later views would lose their alignment.
    std::vector<unsigned char>& data = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size(); // every element is 4-byte aligned
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    data.resize(data.size() + view.byteLength);
    // The address is taken after the resize, which may move the bytes already stored.
    std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

// Describes the view as tightly packed elements from its first byte and returns the accessor's
// number. The new accessor is the last in the list, which AddVertices relies on to add the bounds.
int AddAccessor(tinygltf::Model& model, int view, std::size_t count, int componentType, int type)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.byteOffset = 0;
    accessor.count = count;
    accessor.componentType = componentType;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
}

// The model's asset record: what was meshed, in which units.
void DescribeAsset(tinygltf::Model& model, const MeshSource& source)
{
    model.asset.version = "2.0";
    model.asset.generator = "vfont mesh";
    model.asset.extras = tinygltf::Value(tinygltf::Value::Object{
        {"text", tinygltf::Value(EncodeUtf8(source.text))},
        {"font", tinygltf::Value(source.fontPath)},
        {"sizePx", tinygltf::Value(source.sizePx)},
        {"units", tinygltf::Value(source.units + ", y up")}});
}

// Material 0 for the glyphs (the faces of solids), and 1 for solids' sides.
void AddMaterials(tinygltf::Model& model, bool solids)
{
    // Materials are numbered in the order they are added, and AddMesh uses the literal numbers 0
    // and 1, so the order of the calls below matters.
    auto addMaterial = [&](const char* name, std::vector<double> colour) {
        tinygltf::Material material;
        material.name = name;
        material.pbrMetallicRoughness.baseColorFactor = std::move(colour);
        // glTF takes a missing metallic factor as 1, which would show the glyphs as bare metal.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 0.5;
        model.materials.push_back(material);
    };
    addMaterial(solids ? "faces" : "glyph", {0.30, 0.50, 0.85, 1.0});
    // WriteGlb passes solids as true when some mesh has texture coordinates, so a mesh with side
    // triangles needs them too: otherwise its primitive would name a material 1 that is not there.
    if (solids) {
        addMaterial("sides", {0.85, 0.55, 0.25, 1.0});
    }
}

// The vertex attributes of one glyph's mesh, as accessors.
struct VertexAccessors {
    // -1 stands for an attribute the mesh lacks. AddVertices sets the position and normal in each
    // call; the texture stays -1 for a glyph without texture coordinates.
    int position = -1, normal = -1, texture = -1;
};

// Positions relative to the node, which carries the pen position.
VertexAccessors AddVertices(tinygltf::Model& model, const PlacedMesh& placed)
{
    std::vector<float> positions;
    positions.reserve(3 * placed.vertices.size());
    // The bounds start inverted so that the first vertex sets both. It has to be lowest() and not
    // min(), the smallest positive double: with min() a glyph wholly below the baseline would keep
    // an upper bound just above 0.
    std::vector<double> low(3, std::numeric_limits<double>::max());
    std::vector<double> high(3, std::numeric_limits<double>::lowest());
    for (const vqk::Vector3& v : placed.vertices) {
        // With originX 640, a vertex at x 650 is stored as 10, and the node's translation of 640
        // brings it back. Without the subtraction, a mesh shared by repeats of a glyph would fit
        // the first one's place alone.
        const float p[3] = {v.x - placed.originX, v.y - placed.originY, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            positions.push_back(p[axis]);
            // Bounds come from the float that is stored, not from a separate calculation; a double
            // holds it exactly, so they match the data.
            low[axis] = std::min<double>(low[axis], p[axis]);
            high[axis] = std::max<double>(high[axis], p[axis]);
        }
    }
    std::vector<float> normals;
    normals.reserve(3 * placed.vertices.size());
    for (std::size_t i = 0; i < placed.vertices.size(); ++i) {
        // A mesh without normals is flat in the x-y plane and gets +z for each vertex. Otherwise
        // there must be one normal per vertex, as the index runs over the vertices.
        const vqk::Vector3 n = placed.normals.empty() ? vqk::Vector3(0, 0, 1) : placed.normals[i];
        normals.insert(normals.end(), {n.x, n.y, n.z});
    }

    VertexAccessors accessors;
    const int positionView = AddView(model, positions, TINYGLTF_TARGET_ARRAY_BUFFER);
    accessors.position = AddAccessor(model, positionView, placed.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                     TINYGLTF_TYPE_VEC3);
    // back() is still the position accessor here, so this must come before the next AddAccessor.
    // glTF requires both bounds for POSITION.
    model.accessors.back().minValues = low;
    model.accessors.back().maxValues = high;
    const int normalView = AddView(model, normals, TINYGLTF_TARGET_ARRAY_BUFFER);
    accessors.normal = AddAccessor(model, normalView, placed.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                   TINYGLTF_TYPE_VEC3);
    // Needs one coordinate pair per vertex, since the attributes of a glTF primitive must have
    // equal counts.
    if (!placed.texCoords.empty()) {
        std::vector<float> coordinates;
        coordinates.reserve(2 * placed.texCoords.size());
        for (const vqk::Vector2& t : placed.texCoords) coordinates.insert(coordinates.end(), {t.x, t.y});
        const int textureView = AddView(model, coordinates, TINYGLTF_TARGET_ARRAY_BUFFER);
        accessors.texture = AddAccessor(model, textureView, placed.texCoords.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                        TINYGLTF_TYPE_VEC2);
    }
    return accessors;
}

// One glyph's mesh: the faces' triangles with material 0, the sides' with
// material 1, over the same vertices. Returns its number.
int AddMesh(tinygltf::Model& model, const PlacedMesh& placed, const std::string& name)
{
    const VertexAccessors vertices = AddVertices(model, placed);
    tinygltf::Mesh mesh;
    auto addPrimitive = [&](const std::vector<unsigned int>& indices, int material) {
        // An empty list adds no primitive, so a flat glyph has just the one for its faces.
        if (indices.empty()) return;
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = material;
        primitive.attributes["POSITION"] = vertices.position;
        primitive.attributes["NORMAL"] = vertices.normal;
        if (vertices.texture >= 0) primitive.attributes["TEXCOORD_0"] = vertices.texture;
        const int indexView = AddView(model, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        primitive.indices = AddAccessor(model, indexView, indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                        TINYGLTF_TYPE_SCALAR);
        mesh.primitives.push_back(primitive);
    };
    addPrimitive(placed.indices, 0);
    addPrimitive(placed.sideIndices, 1);
    mesh.name = name;
    model.meshes.push_back(mesh);
    return static_cast<int>(model.meshes.size()) - 1;
}

} // namespace

// Builds the whole model in memory, turns it into bytes and puts these on the file's stream. The
// caller still has to call Commit.
void WriteGlb(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file)
{
    tinygltf::Model model;
    DescribeAsset(model, source);
    model.buffers.emplace_back();
    AddMaterials(model, std::any_of(meshes.begin(), meshes.end(),
                                    [](const PlacedMesh& placed) { return !placed.texCoords.empty(); }));

    // One node per glyph, at its pen position; one mesh per shape, shared by
    // the nodes of its repeats.
    tinygltf::Scene scene;
    std::map<int, int> meshOfShape; // shape number to glTF mesh
    for (const PlacedMesh& placed : meshes) {
        // A glyph without triangles gets neither node nor mesh: glTF does not allow a mesh without
        // primitives.
        if (placed.indices.empty() && placed.sideIndices.empty()) {
            continue;
        }
        // Room for "U+", up to eight hex digits and the closing null, 11 bytes at most. 'A' gives
        // U+0041.
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(placed.character));
        tinygltf::Node node;
        node.name = name;
        node.translation = {placed.originX, placed.originY, 0.0};
        // A negative shape number means the mesh is not to be shared: it is neither looked up nor
        // remembered. In a word with two l's of one shape, the second node reuses the first one's
        // mesh number.
        const auto known = placed.shape < 0 ? meshOfShape.end() : meshOfShape.find(placed.shape);
        node.mesh = known != meshOfShape.end() ? known->second : AddMesh(model, placed, name);
        if (placed.shape >= 0) {
            // Leaves the entry alone when the shape is already known.
            meshOfShape.emplace(placed.shape, node.mesh);
        }
        model.nodes.push_back(node);
        scene.nodes.push_back(static_cast<int>(model.nodes.size()) - 1);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The last two arguments ask for no indentation and for the binary container.
    if (!writer.WriteGltfSceneToStream(&model, out, false, true)) {
        file.Fail("the glTF writer failed");
    }
    // A short write leaves the stream's error set, which Commit reports.
    const std::string bytes = out.str();
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
}

} // namespace vfont
