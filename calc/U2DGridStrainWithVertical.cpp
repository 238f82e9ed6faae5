// Grid strain solver by finite differences.
#include "calc/U2DGridStrainWithVertical.h"

#include <cmath>

namespace kelb {

namespace {

double component(const GridVector3D& v, int c)
{
    return c == 0 ? v.X : (c == 1 ? v.Y : v.Z);
}

bool finite(const GridVector3D& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

} // namespace

T2DGridStrainSolver::T2DGridStrainSolver(int ANX, int ANY)
{
    if (ANX < 2 || ANY < 2)
        throw EGridStrainException(QStringLiteral(
            "Ground Strain Calculation: Grid dimensions must be at least 2x2 to compute spatial derivatives."));
    FNX = ANX;
    FNY = ANY;
    // A node that is never set has no detail row behind it: it counts as null, so it neither gets
    // strains nor disturbs its neighbours' differences.
    TGridNode unset;
    unset.isNull = true;
    FGrid.assign(static_cast<std::size_t>(ANX) * static_cast<std::size_t>(ANY), unset);
}

void T2DGridStrainSolver::SetNode(int AX, int AY, const GridVector3D& APos, const GridVector3D& ADisp, int GPD_ID,
                                  bool isNull)
{
    if (AX < 1 || AX > FNX || AY < 1 || AY > FNY)
        throw EGridStrainException(QStringLiteral("Ground Strain Calculation: Grid node index out of bounds."));
    if (!finite(APos) || (!isNull && !finite(ADisp)))
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Grid node value is not a number at (%1, %2).").arg(AX).arg(AY));
    if (!mHasOrigin) {
        mOrigin = APos;
        mHasOrigin = true;
    }
    TGridNode& n = node(AX, AY);
    n.Position = GridVector3D{APos.X - mOrigin.X, APos.Y - mOrigin.Y, APos.Z - mOrigin.Z};
    n.GPD_ID = GPD_ID;
    n.isNull = isNull;
    n.Displacement = isNull ? GridVector3D{} : ADisp;
    n.Strain.reset();
}

TGridNode T2DGridStrainSolver::GetNode(int AX, int AY) const
{
    if (AX < 1 || AX > FNX || AY < 1 || AY > FNY)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Grid node index out of bounds. -GetNode"));
    return node(AX, AY);
}

std::optional<double> T2DGridStrainSolver::GetDerivativeX(int I, int J, int C) const
{
    if (C < 0 || C > 2)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Invalid displacement index. -GetDerivativeX"));
    const bool before = I > 1 && !node(I - 1, J).isNull;
    const bool after = I < FNX && !node(I + 1, J).isNull;
    int a = I;
    int b = I;
    if (before && after) {
        a = I - 1;
        b = I + 1;
    } else if (after) {
        b = I + 1;
    } else if (before) {
        a = I - 1;
    } else {
        return std::nullopt;
    }
    const TGridNode& A = node(a, J);
    const TGridNode& B = node(b, J);
    const double dx = B.Position.X - A.Position.X;
    if (dx == 0.0)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Zero grid spacing along X-axis at (%1, %2).").arg(I).arg(J));
    return (component(B.Displacement, C) - component(A.Displacement, C)) / dx;
}

std::optional<double> T2DGridStrainSolver::GetDerivativeY(int I, int J, int C) const
{
    if (C < 0 || C > 2)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Invalid displacement index. -GetDerivativeY"));
    const bool before = J > 1 && !node(I, J - 1).isNull;
    const bool after = J < FNY && !node(I, J + 1).isNull;
    int a = J;
    int b = J;
    if (before && after) {
        a = J - 1;
        b = J + 1;
    } else if (after) {
        b = J + 1;
    } else if (before) {
        a = J - 1;
    } else {
        return std::nullopt;
    }
    const TGridNode& A = node(I, a);
    const TGridNode& B = node(I, b);
    const double dy = B.Position.Y - A.Position.Y;
    if (dy == 0.0)
        throw EGridStrainException(
            QStringLiteral("Ground Strain Calculation: Zero grid spacing along Y-axis at (%1, %2).").arg(I).arg(J));
    return (component(B.Displacement, C) - component(A.Displacement, C)) / dy;
}

void T2DGridStrainSolver::CalculateStrains()
{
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
            if (!uxx || !uyy || !uxy || !uyx || !wx || !wy)
                continue;
            TStrainTensor2D s;
            s.Exx_Linear = *uxx;
            s.Eyy_Linear = *uyy;
            s.GammaXY_Linear = *uxy + *uyx;
            s.SlopeX = *wx;
            s.SlopeY = *wy;
            s.Exx_WithVertical = s.Exx_Linear + s.SlopeX * s.SlopeX / 2.0;
            s.Eyy_WithVertical = s.Eyy_Linear + s.SlopeY * s.SlopeY / 2.0;
            s.GammaXY_WithVertical = s.GammaXY_Linear + s.SlopeX * s.SlopeY;
            if (std::isfinite(s.Exx_WithVertical) && std::isfinite(s.Eyy_WithVertical)
                && std::isfinite(s.GammaXY_WithVertical))
                n.Strain = s;
        }
    }
}

} // namespace kelb
