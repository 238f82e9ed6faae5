// Grid strain solver by finite differences.
#include "calc/U2DGridStrainWithVertical.h"

#include <cmath>

namespace kelb {

namespace {

// Every c other than 0 and 1 gives Z, so derivative() checks the range before it calls this.
double component(const GridVector3D& v, int c) {
    return c == 0 ? v.X : (c == 1 ? v.Y : v.Z);
}

bool finite(const GridVector3D& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

} // namespace

// With two nodes along each axis every node has at least one neighbour to difference with. The
// check also comes before the sizes are converted to size_t, where a negative one would become
// huge.
T2DGridStrainSolver::T2DGridStrainSolver(int ANX, int ANY) {
    if (ANX < 2 || ANY < 2)
        throw EGridStrainException(QStringLiteral("Ground Strain Calculation: Grid dimensions must be at "
                                                  "least 2x2 to compute spatial derivatives."));
    FNX = ANX;
    FNY = ANY;
    // A node that is never set has no detail row behind it: it counts as null, so it neither gets
    // strains nor disturbs its neighbours' differences.
    TGridNode unset;
    unset.isNull = true;
    FGrid.assign(static_cast<std::size_t>(ANX) * static_cast<std::size_t>(ANY), unset);
}

void T2DGridStrainSolver::SetNode(int AX, int AY, const GridVector3D& APos, const GridVector3D& ADisp,
                                  int GPD_ID, bool isNull) {
    if (AX < 1 || AX > FNX || AY < 1 || AY > FNY)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Grid node index out of bounds."));
    // The position is checked for a null node too, since it may become the origin; its
    // displacement is not, since it is dropped below. Checking before anything is stored leaves
    // the grid unchanged when a call is rejected.
    if (!finite(APos) || (!isNull && !finite(ADisp)))
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Grid node value is not a number at (%1, %2).")
                .arg(AX)
                .arg(AY));
    // The first accepted node fixes the origin, even a null one, and setting that node again does
    // not move it: positions already stored are relative to it. With an origin X of 500000.25, a
    // node at 500010.25 is held as 10.
    if (!mHasOrigin) {
        mOrigin = APos;
        mHasOrigin = true;
    }
    TGridNode& n = node(AX, AY);
    n.Position = GridVector3D{APos.X - mOrigin.X, APos.Y - mOrigin.Y, APos.Z - mOrigin.Z};
    n.GPD_ID = GPD_ID;
    n.isNull = isNull;
    n.Displacement = isNull ? GridVector3D{} : ADisp;
    // Only this node's strain is dropped; neighbours keep values computed from the old
    // displacement until CalculateStrains() runs again.
    n.Strain.reset();
}

TGridNode T2DGridStrainSolver::GetNode(int AX, int AY) const {
    if (AX < 1 || AX > FNX || AY < 1 || AY > FNY)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Grid node index out of bounds. -GetNode"));
    return node(AX, AY);
}

std::optional<double> T2DGridStrainSolver::GetDerivativeX(int I, int J, int C) const {
    return derivative(I, J, C, true);
}

std::optional<double> T2DGridStrainSolver::GetDerivativeY(int I, int J, int C) const {
    return derivative(I, J, C, false);
}

std::optional<double> T2DGridStrainSolver::derivative(int I, int J, int C, bool alongX) const {
    if (C < 0 || C > 2)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Invalid displacement index. -%1")
                .arg(alongX ? QStringLiteral("GetDerivativeX") : QStringLiteral("GetDerivativeY")));
    const int index = alongX ? I : J;
    const int count = alongX ? FNX : FNY;
    auto at = [&](int k) -> const TGridNode& { return alongX ? node(k, J) : node(I, k); };
    // The bounds test must stand first in both conditions: it keeps at() from indexing outside the
    // grid at a border.
    const bool before = index > 1 && !at(index - 1).isNull;
    const bool after = index < count && !at(index + 1).isNull;
    // Both ends start at the node itself, and each usable neighbour moves one end outwards. A
    // one-sided difference therefore uses the node's own displacement, which is why
    // CalculateStrains() skips null nodes before asking for derivatives.
    int a = index;
    int b = index;
    if (before && after) {
        a = index - 1;
        b = index + 1;
    } else if (after) {
        b = index + 1;
    } else if (before) {
        a = index - 1;
    } else {
        return std::nullopt;
    }
    const TGridNode& A = at(a);
    const TGridNode& B = at(b);
    // The spacing keeps its sign, so positions that decrease with the index still give the right
    // slope. For displacements 0.01 at X = 0 and 0.05 at X = 20 the result is 0.04 / 20 = 0.002.
    const double spacing = alongX ? B.Position.X - A.Position.X : B.Position.Y - A.Position.Y;
    if (spacing == 0.0)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Zero grid spacing along %1-axis at (%2, %3).")
                .arg(alongX ? QLatin1Char('X') : QLatin1Char('Y'))
                .arg(I)
                .arg(J));
    return (component(B.Displacement, C) - component(A.Displacement, C)) / spacing;
}

// An exception from a zero spacing ends the pass midway: nodes already visited have new strains,
// later ones still hold what they had before the call.
void T2DGridStrainSolver::CalculateStrains() {
    for (int I = 1; I <= FNX; ++I) {
        for (int J = 1; J <= FNY; ++J) {
            TGridNode& n = node(I, J);
            n.Strain.reset();
            if (n.isNull)
                continue;
            const std::optional<double> uxx = GetDerivativeX(I, J, 0);
            const std::optional<double> uyy = GetDerivativeY(I, J, 1);
            const std::optional<double> uxy = GetDerivativeY(I, J, 0);
            const std::optional<double> uyx = GetDerivativeX(I, J, 1);
            const std::optional<double> wx = GetDerivativeX(I, J, 2);
            const std::optional<double> wy = GetDerivativeY(I, J, 2);
            // A missing neighbour along one axis empties the whole tensor, including the terms of
            // the other axis.
            if (!uxx || !uyy || !uxy || !uyx || !wx || !wy)
                continue;
            TStrainTensor2D s;
            s.Exx_Linear = *uxx;
            s.Eyy_Linear = *uyy;
            s.GammaXY_Linear = *uxy + *uyx;
            s.SlopeX = *wx;
            s.SlopeY = *wy;
            // With a linear strain of 0.001 and a slope of 0.02 this gives 0.001 + 0.0004 / 2 =
            // 0.0012. The squared term is never negative, so a slope in either direction adds
            // extension.
            s.Exx_WithVertical = s.Exx_Linear + s.SlopeX * s.SlopeX / 2.0;
            s.Eyy_WithVertical = s.Eyy_Linear + s.SlopeY * s.SlopeY / 2.0;
            s.GammaXY_WithVertical = s.GammaXY_Linear + s.SlopeX * s.SlopeY;
            // Finite displacements can still overflow here, as a slope of 1e200 does when squared;
            // the strain then stays empty. Testing these three sums is enough, because an infinite
            // linear term or slope makes at least one of them non-finite.
            if (std::isfinite(s.Exx_WithVertical) && std::isfinite(s.Eyy_WithVertical) &&
                std::isfinite(s.GammaXY_WithVertical))
                n.Strain = s;
        }
    }
}

} // namespace kelb
