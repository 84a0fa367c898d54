// Growable arrays of trivially relocatable elements.
//
// Every per-variable and per-literal table of the solver is one of these, so
// element access is unchecked and inline (asserts only in debug builds). The
// storage grows by about 1.5 times through realloc; growth arithmetic is done
// in 64 bits and the new block is committed only after the allocation has
// succeeded, so a failed growth leaves the vector exactly as it was and throws
// OutOfMemoryException, which the driver turns into a clean answer.
#ifndef CORVALT_VEC_H
#define CORVALT_VEC_H

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Corvalt {

class OutOfMemoryException {};

// realloc that never reports a failure as success: any null result for a
// non-zero size throws.
static inline void* xrealloc(void* ptr, size_t size) {
    void* mem = std::realloc(ptr, size);
    if (mem == nullptr && size != 0) throw OutOfMemoryException();
    return mem;
}

template <class T> class vec;

namespace detail {
// Nested vectors own their inner storage; freeing an outer vector frees them.
template <class T> struct VecTraits {
    static void destroyRange(T*, int, int) {}
    static void copyElem(T& dst, const T& src) { dst = src; }
};
template <class U> struct VecTraits<vec<U>> {
    static void destroyRange(vec<U>* data, int from, int to) {
        for (int i = from; i < to; i++) data[i].clear(true);
    }
    static void copyElem(vec<U>& dst, const vec<U>& src) { src.copyTo(dst); }
};
}  // namespace detail

template <class T> class vec {
    T* data_ = nullptr;
    int sz = 0;
    int cap = 0;

    static constexpr int64_t kMaxElements = 2147483647;

    // Makes room for at least n elements (n > cap).
    void grow(int64_t n) {
        const int64_t c = cap;
        int64_t add = ((n - c + 1) & ~int64_t(1));
        int64_t alt = (((c >> 1) + 2) & ~int64_t(1));
        if (alt > add) add = alt;
        if (add > kMaxElements - c) throw OutOfMemoryException();
        int64_t newCap = c + add;
        T* mem = static_cast<T*>(xrealloc(data_, size_t(newCap) * sizeof(T)));
        data_ = mem;
        cap = int(newCap);
    }

  public:
    vec() = default;
    explicit vec(int n) { growTo(n); }
    vec(int n, const T& pad) { growTo(n, pad); }
    ~vec() { clear(true); }

    // Copies would share storage; copying is explicit through copyTo.
    vec(const vec&) = delete;
    vec& operator=(const vec&) = delete;
    vec(vec&& other) noexcept : data_(other.data_), sz(other.sz), cap(other.cap) {
        other.data_ = nullptr;
        other.sz = other.cap = 0;
    }
    vec& operator=(vec&& other) noexcept {
        if (this != &other) {
            clear(true);
            data_ = other.data_;
            sz = other.sz;
            cap = other.cap;
            other.data_ = nullptr;
            other.sz = other.cap = 0;
        }
        return *this;
    }

    int size() const { return sz; }
    int capacity() const { return cap; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + sz; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + sz; }

    T& operator[](int i) {
        assert(i >= 0 && i < sz);
        return data_[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < sz);
        return data_[i];
    }
    T& last() {
        assert(sz > 0);
        return data_[sz - 1];
    }
    const T& last() const {
        assert(sz > 0);
        return data_[sz - 1];
    }

    void capacity(int64_t n) {
        if (n > cap) grow(n);
    }

    void growTo(int n) {
        if (n <= sz) return;
        capacity(n);
        for (int i = sz; i < n; i++) new (&data_[i]) T();
        sz = n;
    }
    void growTo(int n, const T& pad) {
        if (n <= sz) return;
        T copy;
        detail::VecTraits<T>::copyElem(copy, pad);  // pad may live inside this vector
        capacity(n);
        for (int i = sz; i < n; i++) {
            new (&data_[i]) T();
            detail::VecTraits<T>::copyElem(data_[i], copy);
        }
        sz = n;
    }

    void push() {
        if (sz == cap) capacity(int64_t(sz) + 1);
        new (&data_[sz]) T();
        sz++;
    }
    void push(const T& x) {
        if (sz == cap) {
            // x may refer to an element of this vector, which the growth frees.
            T copy;
            detail::VecTraits<T>::copyElem(copy, x);
            capacity(int64_t(sz) + 1);
            new (&data_[sz]) T();
            detail::VecTraits<T>::copyElem(data_[sz], copy);
        } else {
            new (&data_[sz]) T();
            detail::VecTraits<T>::copyElem(data_[sz], x);
        }
        sz++;
    }
    void push_(const T& x) {
        assert(sz < cap);
        data_[sz++] = x;
    }
    void pop() {
        assert(sz > 0);
        sz--;
        detail::VecTraits<T>::destroyRange(data_, sz, sz + 1);
    }
    void shrink(int n) {
        assert(n <= sz);
        detail::VecTraits<T>::destroyRange(data_, sz - n, sz);
        sz -= n;
    }
    void shrink_(int n) {
        assert(n <= sz);
        sz -= n;
    }

    void clear(bool dealloc = false) {
        if (data_ == nullptr) return;
        detail::VecTraits<T>::destroyRange(data_, 0, sz);
        sz = 0;
        if (dealloc) {
            std::free(data_);
            data_ = nullptr;
            cap = 0;
        }
    }

    void copyTo(vec<T>& out) const {
        if (&out == this) return;
        out.clear();
        out.growTo(sz);
        for (int i = 0; i < sz; i++) detail::VecTraits<T>::copyElem(out.data_[i], data_[i]);
    }
    void moveTo(vec<T>& out) {
        if (&out == this) return;
        out = static_cast<vec<T>&&>(*this);
    }
};

}  // namespace Corvalt

#endif
