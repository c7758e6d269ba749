#pragma once
// Steps that must happen whatever the steps before them do, an exception
// included: they run when the block they are declared in is left. They may
// not raise themselves.
#include <utility>

namespace fenetres {

template <class Etapes>
class Finalement {
public:
    explicit Finalement(Etapes etapes) : etapes_(std::move(etapes)) {}
    ~Finalement() { etapes_(); }
    Finalement(const Finalement&) = delete;
    Finalement& operator=(const Finalement&) = delete;

private:
    Etapes etapes_;
};

}  // namespace fenetres
