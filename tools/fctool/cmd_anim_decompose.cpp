// fctool anim decompose: splits a 4 x 4 matrix (16 numbers, row by row, row vectors with the
// translation in the fourth row) into rotation, stretch rotation, stretch, translation and
// determinant sign with the animation library's matrix decomposer, one part a line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "animation/core/matrix.h"
#include "animation/core/matrixdecomposer.h"
#include "tools/fctool/anim_command.h"

namespace cmd_anim_decompose {

namespace {

constexpr const char* kUsage = "M00 M01 ... M33";

int RunDecompose(int argc, char** argv) {
    if (argc != 17) {
        std::fprintf(stderr, "fctool anim decompose: takes 16 numbers (the matrix row by row), not %d\n", argc - 1);
        std::fprintf(stderr, "usage: fctool anim decompose %s\n", kUsage);
        return 2;
    }
    KCore::TMatrix<float> matrix;
    for (int i = 0; i < 16; ++i) {
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(argv[i + 1], &end);
        if (end == argv[i + 1] || *end != 0 || errno == ERANGE) {
            std::fprintf(stderr, "fctool anim decompose: '%s' is not a number\n", argv[i + 1]);
            return 2;
        }
        matrix.m[i] = value;
    }
    const KCore::MatrixDecomposer parts(matrix);
    const KCore::TQuaternion<float>& q = parts.GetRotation();
    const KCore::TQuaternion<float>& u = parts.GetScaleRotation();
    const KCore::TVector3<float>& k = parts.GetScale();
    const KCore::TVector3<float>& t = parts.GetTranslation();
    std::printf("rotation %.9g %.9g %.9g %.9g\n", q.x, q.y, q.z, q.w);
    std::printf("scale rotation %.9g %.9g %.9g %.9g\n", u.x, u.y, u.z, u.w);
    std::printf("scale %.9g %.9g %.9g\n", k.x, k.y, k.z);
    std::printf("translation %.9g %.9g %.9g\n", t.x, t.y, t.z);
    std::printf("sign %.9g\n", parts.GetDeterminantSign());
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(decompose, "decompose", "M00 M01 ... M33   split a 4 x 4 matrix (row by row) into rotation, "
                    "scale rotation, scale, translation and sign", RunDecompose);

}  // namespace cmd_anim_decompose
