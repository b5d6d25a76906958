#pragma once

class AppContext;

// The interface of this program: each interface folder hands its section screens,
// inspector tabs, panes and sheets to the shell's registries. Every section and every
// inspector tab has its builder here; the shell has no stand-in for a missing one.
namespace ProgramInterface {

void install(AppContext& app);

}  // namespace ProgramInterface
