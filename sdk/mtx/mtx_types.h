// Matrix, vector and quaternion types of the console's maths helpers.
// Mtx is 3 rows by 4 columns, row-major, translation in the last column (the graphics
// library's form); Mtx44 is 4 by 4.
#pragma once

typedef float Mtx[3][4];
typedef float Mtx44[4][4];
typedef float (*MtxPtr)[4];
typedef float (*Mtx44Ptr)[4];
typedef float ROMtx[4][3];

struct Vec {
    float x, y, z;
};
typedef Vec* VecPtr;
typedef Vec Point3d;
typedef Vec* Point3dPtr;

struct Quaternion {
    float x, y, z, w;
};
typedef Quaternion* QuaternionPtr;

// A stack of Mtx over storage that the caller provides (numMtx entries at stackBase).
// stackPtr is null while the stack is empty, else it points at the top entry.
struct MtxStack {
    unsigned int numMtx;
    MtxPtr stackBase;
    MtxPtr stackPtr;
};
typedef MtxStack* MtxStackPtr;
