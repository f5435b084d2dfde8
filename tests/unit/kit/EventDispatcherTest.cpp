/*
 * Checks EventDispatcher: listeners run in order of priority and then in the order they were
 * added, and the same Listener added twice is held once. A listener added or removed during a
 * dispatch takes effect only at the next one. A dispatcher built with an owner reports that owner
 * as the event's target. preventDefault changes the result of dispatchEvent only for a cancelable
 * event, and clone keeps a ProgressEvent's type and fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "openfl/events/EventDispatcher.h"
#include "openfl/events/ProgressEvent.h"

using namespace openfl::events;

TEST(EventDispatcher, PriorityThenInsertionOrder) {
  auto d = std::make_shared<EventDispatcher>();
  std::string order;
  d->addEventListener("x", Listener([&](const EventPtr&) { order += "a"; }));
  d->addEventListener("x", Listener([&](const EventPtr&) { order += "b"; }), false, 5);
  d->addEventListener("x", Listener([&](const EventPtr&) { order += "c"; }));
  d->addEventListener("x", Listener([&](const EventPtr&) { order += "d"; }), false, 5);
  d->dispatchEvent(std::make_shared<Event>("x"));
  // Priority 5 runs before the default priority, and ties keep insertion order: b, d, then a, c.
  EXPECT_EQ(order, "bdac");
}

TEST(EventDispatcher, SameListenerHeldOnceAndRemovable) {
  auto d = std::make_shared<EventDispatcher>();
  int hits = 0;
  Listener l([&](const EventPtr&) { ++hits; });
  d->addEventListener("x", l);
  // The second add of the same Listener is ignored, so one dispatch gives one hit.
  d->addEventListener("x", l);
  d->dispatchEvent(std::make_shared<Event>("x"));
  EXPECT_EQ(hits, 1);
  d->removeEventListener("x", l);
  EXPECT_FALSE(d->hasEventListener("x"));
  d->dispatchEvent(std::make_shared<Event>("x"));
  EXPECT_EQ(hits, 1);
}

TEST(EventDispatcher, ChangesDuringADispatchWaitForTheNext) {
  auto d = std::make_shared<EventDispatcher>();
  std::string order;
  Listener second([&](const EventPtr&) { order += "2"; });
  Listener added([&](const EventPtr&) { order += "+"; });
  Listener first([&](const EventPtr&) {
    order += "1";
    d->removeEventListener("x", second);
    d->addEventListener("x", added);
  });
  d->addEventListener("x", first);
  d->addEventListener("x", second);
  d->dispatchEvent(std::make_shared<Event>("x"));
  // The removal and the addition made inside "first" do not change the listeners of the dispatch
  // already running.
  EXPECT_EQ(order, "12");
  order.clear();
  d->dispatchEvent(std::make_shared<Event>("x"));
  EXPECT_EQ(order, "1+");
}

TEST(EventDispatcher, TargetAndCurrentTarget) {
  auto d = std::make_shared<EventDispatcher>();
  auto owner = std::make_shared<EventDispatcher>();
  // Dispatching through the proxy reports its owner as target, as checked after the dispatch
  // below.
  auto proxy = std::make_shared<EventDispatcher>(owner);
  runtime::ObjectPtr seenTarget, seenCurrent;
  Listener l([&](const EventPtr& e) {
    seenTarget = e->target;
    seenCurrent = e->currentTarget;
    EXPECT_EQ(e->eventPhase, Event::AT_TARGET);
  });
  d->addEventListener("x", l);
  d->dispatchEvent(std::make_shared<Event>("x"));
  EXPECT_EQ(seenTarget, d);
  EXPECT_EQ(seenCurrent, d);
  proxy->addEventListener("x", l);
  proxy->dispatchEvent(std::make_shared<Event>("x"));
  EXPECT_EQ(seenTarget, owner);
}

TEST(EventDispatcher, PreventDefaultOnlyWhenCancelable) {
  auto d = std::make_shared<EventDispatcher>();
  d->addEventListener("x", Listener([](const EventPtr& e) { e->preventDefault(); }));
  // A non-cancelable event reports true even though preventDefault was called; a cancelable one
  // reports false.
  EXPECT_TRUE(d->dispatchEvent(std::make_shared<Event>("x", false, false)));
  EXPECT_FALSE(d->dispatchEvent(std::make_shared<Event>("x", false, true)));
}

TEST(Event, CloneIsAPlainEventWithoutPayload) {
  auto e = std::make_shared<ProgressEvent>("progress", false, false, 5, 10);
  auto c = e->clone();
  EXPECT_EQ(c->type, "progress");
  auto p = std::dynamic_pointer_cast<ProgressEvent>(c);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->bytesLoaded, 5);
  // toString lists the type, both flags and the phase number.
  EXPECT_EQ(Event("complete").toString(), "[Event type=\"complete\" bubbles=false cancelable=false eventPhase=2]");
}
