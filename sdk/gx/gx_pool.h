// The worker pool the rasteriser and the copies share.
#pragma once

namespace gx {

// Sizes the worker pool from the host option --threads (unless a host call chose a number).
void ApplyThreadOption();
// Runs fn(ctx, i) for i in [0, n) on the worker pool; on the calling thread alone while pixel
// work is off (the vertex work of frames nobody sees is too small to pay for waking workers) and
// while the scissor box holds a small picture (a few thousand pixels: an offscreen texture).
void RunParallel(int n, void (*fn)(void* ctx, int i), void* ctx);
// RunParallel for work on a picture of its own (a copy's rectangle, a texture's texels) of the
// given pixels: shared unless it is small itself, whatever the scissor box.
void RunParallelOver(long long pixels, int n, void (*fn)(void* ctx, int i), void* ctx);
// RunParallel for work that draws no picture (the vertices of a drawn frame): shared while pixel
// work is on, whatever the scissor box.
void RunParallelUnboxed(int n, void (*fn)(void* ctx, int i), void* ctx);
// The threads RunParallelUnboxed spreads its parts over (1 while pixel work is off).
int PoolThreadsUnboxed();
// True when RunParallel spreads its parts over more than one thread.
bool PoolIsParallel();
// The threads RunParallel spreads its parts over (1 while pixel work is off or the picture is small).
int PoolThreads();
// The threads RunParallelOver spreads a picture of that many pixels over.
int PoolThreadsOver(long long pixels);
// The workers asleep now: once the pool has been idle for a while, all of them.
int PoolSleepingWorkers();
// Puts the idle workers to sleep now rather than after their spin (the game sleeps for real: for
// the display or a timer).
void PoolNap();
// Tests: how long an idle worker spins for a job before it sleeps (0: the default).
void PoolSetSpinMicros(int micros);
// Jobs handed to more than one thread so far.
unsigned PoolSharedJobs();
// Tests: pause() (null: none) runs between a shared job's fields being stored and the job being
// published, where a worker late for the job before may read the new fields.
void PoolSetPublishPause(void (*pause)());

}  // namespace gx
