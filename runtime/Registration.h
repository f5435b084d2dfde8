#pragma once

namespace runtime {
// Registers the runtime's own classes ("haxe.io.Bytes"). Called first.
void registerRuntimeClasses();
}
