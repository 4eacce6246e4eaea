// Waiting a while, for the tools that watch files grow.
#pragma once

namespace runtime {

// Returns after about milliseconds.
void Pause(int milliseconds);

}  // namespace runtime
