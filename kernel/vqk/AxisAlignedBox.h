#ifndef VQK_AXISALIGNEDBOX_H
#define VQK_AXISALIGNEDBOX_H

#include <vqk/Vector3.h>

namespace vqk {

// A box whose faces are parallel to the axes. A default-constructed box is
// null (it encloses nothing) until extents are set.
class AxisAlignedBox {
public:
    AxisAlignedBox() = default;
    AxisAlignedBox(const Vector3& minimum, const Vector3& maximum)
        : minimum_(minimum), maximum_(maximum), null_(false)
    {
    }
    AxisAlignedBox(const AxisAlignedBox&) = default;
    AxisAlignedBox& operator=(const AxisAlignedBox&) = default;
    ~AxisAlignedBox() = default;

    bool IsNull() const { return null_; }
    const Vector3& GetMinimum() const { return minimum_; }
    const Vector3& GetMaximum() const { return maximum_; }

    void SetExtents(const Vector3& minimum, const Vector3& maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
        null_ = false;
    }
    void SetNull() { *this = AxisAlignedBox(); }

private:
    Vector3 minimum_;
    Vector3 maximum_;
    bool null_ = true;
};

} // namespace vqk

#endif
