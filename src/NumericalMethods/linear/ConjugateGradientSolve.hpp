#pragma once
// Preconditioned conjugate-gradient solve of A·x = b with A given only as an
// operator, optionally with the diagonal (Jacobi) preconditioner of a sparse
// matrix. The total-variation differentiation solves its update this way.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "NumericalMethods/linear/SparseMatrix.hpp"
#include "NumericalMethods/linear/SparseVector.hpp"

namespace NumericalMethods {

// y = A·x (or y += A·x with accumulate; with transpose the transposed matrix).
using LinearOperator = std::function<void(bool accumulate, bool transpose, std::span<const double> x,
                                          std::span<double> y)>;
using SolveProgress = std::function<void(const std::vector<double>& x)>;

// Stops after maxIterations, when the step reports convergence (vanishing
// residual), or when ‖r‖ < tolerance·‖b‖. x0 empty means the zero vector.
// Throws NumericsError.invalidArgument for a preconditioner without rows or
// columns ("Bad matrix dimensions 0x0") or an x0 of the wrong length.
SparseVector conjugateGradientSolve(const SparseVector& b, const std::vector<double>& x0, int maxIterations,
                                    const std::optional<SparseMatrix>& preconditioner, const SolveProgress& progress,
                                    double tolerance, const LinearOperator& op);

} // namespace NumericalMethods
