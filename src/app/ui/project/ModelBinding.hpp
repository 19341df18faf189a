#pragma once
// A binding to one property of the project set-up model, re-read whenever
// the model announces a change.

#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace Corvale {

template <typename T, typename Get, typename Set>
ViewKit::Binding<T> modelBinding(ProjectViewModel& model, Get get, Set set) {
    ProjectViewModel* target = &model;
    return ViewKit::Binding<T>([target, get] { return T((target->*get)()); },
                               [target, set](const T& value) { (target->*set)(value); })
        .notifiedBy(target, &ProjectViewModel::modelChanged);
}

} // namespace Corvale
