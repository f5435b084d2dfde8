/*
 * An event that carries the archive object it announces, and that neither bubbles nor can be
 * cancelled.
 */
#pragma once
// Archive bytes have become an archive object.

#include <memory>
#include <string>

#include "openfl/events/Event.h"

namespace hxZip::zip {
class ZipFile;
}

namespace hxZip::events {

class ZipEvent : public openfl::events::Event {
public:
  // Filled in by __boot in ZipEvent.cpp.
  static std::string COMPLETE;

  ZipEvent(std::string type, std::shared_ptr<hxZip::zip::ZipFile> zipFile)
      : Event(std::move(type), false, false), zipFile(std::move(zipFile)) {}

  std::shared_ptr<hxZip::zip::ZipFile> zipFile;

  static void __register();
  static void __boot();
};

}  // namespace hxZip::events
