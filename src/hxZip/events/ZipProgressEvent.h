/*
 * An event that carries one entry's record with the total and pending byte counts of its write,
 * and that neither bubbles nor can be cancelled.
 */
#pragma once
// Progress of an asynchronous extraction, entry by entry.

#include <memory>
#include <string>

#include "openfl/events/Event.h"

namespace hxZip::zip {
class ZipObject;
}

namespace hxZip::events {

class ZipProgressEvent : public openfl::events::Event {
public:
  static std::string PROGRESS_OUT;

  ZipProgressEvent(std::string type, std::shared_ptr<hxZip::zip::ZipObject> zipObject, double bytesTotal,
                   double bytesPending)
      : Event(std::move(type), false, false),
        zipObject(std::move(zipObject)),
        bytesTotal(bytesTotal),
        bytesPending(bytesPending) {}

  std::shared_ptr<hxZip::zip::ZipObject> zipObject;
  double bytesTotal;
  // Zero once the entry's write has ended; a folder entry reports 0 and 0.
  double bytesPending;

  static void __register();
  static void __boot();
};

}  // namespace hxZip::events
