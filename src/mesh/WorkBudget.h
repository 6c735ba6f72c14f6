#ifndef VELQUIN_MESH_WORKBUDGET_H
#define VELQUIN_MESH_WORKBUDGET_H

#include <cstddef>

namespace Velquin {

// Bounds the work of one search over a hostile outline (tens of thousands of
// long segments that all overlap, thousands of holes that their averages do
// not stand for), so that it gives up in bounded time instead of testing
// pair by pair.
class WorkBudget {
public:
    explicit WorkBudget(std::size_t limit) : left_(limit) {}

    // Spends the given units; false once nothing is left.
    bool Spend(std::size_t units)
    {
        left_ = units > left_ ? 0 : left_ - units;
        return left_ > 0;
    }
    bool Exhausted() const { return left_ == 0; }
    // What is left: spending that much or more, at once or bit by bit,
    // exhausts the budget.
    std::size_t Left() const { return left_; }

private:
    std::size_t left_;
};

} // namespace Velquin

#endif
