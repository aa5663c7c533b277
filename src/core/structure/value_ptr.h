#pragma once

#include <memory>
#include <utility>

namespace tessaro {

// Owns an optional record on the heap and copies it deeply. The large report records are
// meaningful on a few items only; keeping them behind this pointer keeps a document of a
// hundred thousand measurements small, while a copied item still never shares anything with
// its source.
template <typename T>
class ValuePtr {
public:
    ValuePtr() = default;
    ValuePtr(const ValuePtr& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    ValuePtr(ValuePtr&&) noexcept = default;
    ValuePtr& operator=(const ValuePtr& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    ValuePtr& operator=(ValuePtr&&) noexcept = default;

    explicit operator bool() const { return value_ != nullptr; }
    const T* get() const { return value_.get(); }
    T* get() { return value_.get(); }
    // The record, created empty when it is not there yet.
    T& Ensure() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }
    void Reset() { value_.reset(); }

private:
    std::unique_ptr<T> value_;
};

}  // namespace tessaro
