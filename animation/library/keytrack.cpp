/*
 * Instantiates the key track and interpolator templates for the value and storage pairs listed
 * below. The extern template declarations in keytrack.h suppress implicit instantiation elsewhere,
 * so a pair declared there needs its definition here to link.
 */
#include "animation/library/keytrack.h"

#include "animation/library/bezierinterpolator.h"
#include "animation/library/hermiteinterpolator.h"
#include "animation/library/linearinterpolator.h"

namespace Kinema {

template class KeyTrack<float, float>;
template class KeyTrack<KCore::TVector3<float>, KCore::TVector3<float>>;
template class KeyTrack<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>>;
// KeyStorage writes these keys with the range 0 to 1.
template class KeyTrack<float, KCore::TCompressedFloat<float, unsigned short>>;

template class LinearInterpolator<float, float>;
template class LinearInterpolator<KCore::TVector3<float>, KCore::TVector3<float>>;
template class LinearInterpolator<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>>;
template class LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>;
template class LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>;
// The three spline interpolators are built for plain float keys only.
template class HermiteInterpolator<float, float>;
template class TCBSplineInterpolator<float, float>;
template class BezierInterpolator<float, float>;

}  // namespace Kinema
