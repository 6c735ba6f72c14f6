#ifndef VQK_VECTOR3_H
#define VQK_VECTOR3_H

namespace vqk {

// A point or direction in space: three floats, x, y, then z, copied by value.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    friend bool operator==(const Vector3& a, const Vector3& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
};

} // namespace vqk

#endif
