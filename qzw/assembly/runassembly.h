#pragma once

// The composition root of a generation run. It sits above the generation, generators and
// exchange layers and plugs the concrete generators into the driver's slots, which the
// generation layer only knows by kind.
namespace RunAssembly {

// Fills the generator slots with the built-in generators. Done when the library is loaded, so
// whatever links it (both programs, through qzwcore) finds the slots filled.
void installGenerators();

} // namespace RunAssembly
