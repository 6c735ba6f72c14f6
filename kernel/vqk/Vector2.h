#ifndef VQK_VECTOR2_H
#define VQK_VECTOR2_H

namespace vqk {

// A point or direction in the plane: two floats, x then y, copied by value.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static const Vector2 ZERO;

    Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    Vector2& operator+=(const Vector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    Vector2& operator/=(float divisor)
    {
        x /= divisor;
        y /= divisor;
        return *this;
    }
    friend Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    friend Vector2 operator/(Vector2 a, float divisor) { return a /= divisor; }
    friend bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

// Constant-initialised (the constructor is constexpr): no module runs code to
// set it up, so it is zero also for objects made during static initialisation.
inline const Vector2 Vector2::ZERO{0.0f, 0.0f};

} // namespace vqk

#endif
