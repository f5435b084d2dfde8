#pragma once
// A callable with an identity, so that a listener that was added can be found
// again and removed: a static function is itself, a method bound to an object
// is the pair (object, method), and a closure is the one closure it was made
// as (copies share it).

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace runtime {

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
  Callback() = default;
  Callback(std::nullptr_t) {}

  // A plain function: its address is its identity.
  Callback(R (*f)(A...)) {
    if (!f) return;
    fn_ = std::make_shared<std::function<R(A...)>>(f);
    key_[0] = 1;
    key_[1] = reinterpret_cast<std::uintptr_t>(f);
  }

  // A closure: the allocation is its identity.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F f) : fn_(std::make_shared<std::function<R(A...)>>(std::move(f))) {
    // A function whose signature differs from the callback's would lose its
    // identity here and could never be removed again.
    static_assert(!std::is_pointer_v<std::decay_t<F>>,
                  "declare the function with the callback's exact signature");
  }

  // A method bound to an object: equal for the same object and method.
  template <class C, class M>
  static Callback bind(C* self, M method) {
    Callback c;
    c.fn_ = std::make_shared<std::function<R(A...)>>(
        [self, method](A... a) -> R { return (self->*method)(std::forward<A>(a)...); });
    c.key_[0] = 2;
    c.key_[1] = reinterpret_cast<std::uintptr_t>(self);
    static_assert(sizeof(M) <= 2 * sizeof(std::uintptr_t));
    std::memcpy(&c.key_[2], &method, sizeof(M));
    return c;
  }

  R operator()(A... a) const { return (*fn_)(std::forward<A>(a)...); }
  explicit operator bool() const { return fn_ && *fn_; }

  friend bool operator==(const Callback& a, const Callback& b) {
    if (a.key_[0] != 0 || b.key_[0] != 0) return a.key_ == b.key_;
    return a.fn_ == b.fn_;
  }

private:
  std::shared_ptr<std::function<R(A...)>> fn_;
  std::array<std::uintptr_t, 4> key_{};
};

}  // namespace runtime
