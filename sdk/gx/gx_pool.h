// The worker pool the rasteriser and the copies share.
#pragma once

namespace gx {

// Sizes the worker pool from the host option --threads (unless a host call chose a number).
void ApplyThreadOption();
// Runs fn(ctx, i) for i in [0, n) on the worker pool.
void RunParallel(int n, void (*fn)(void* ctx, int i), void* ctx);

}  // namespace gx
