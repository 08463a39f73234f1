// HitWriting.h - writing the page views that wait in a backlog into their database's hit counts.
//
// One turn writes every page and day waiting for the store as one increment of its row, all in one
// transaction, in the rows' order (so two hosts writing at once take the rows' locks in the same
// order and never deadlock; on PostgreSQL a few statements over the turn's values as arrays,
// however many pages it holds): either the whole turn is counted or, refused (a lock held, the
// database away), none of it, and it waits again. A view's turn (HitBacklog::Turn::Spaced) waits
// for no lock; the host's own turn (Now) waits as any write does, and is what writes the last views
// when the host stops.
#pragma once

#include <string>

#include "cms/pageserver/HitBacklog.h"
#include "platform/ado/Connection.h"

namespace vorpix::pageserver {

// Adds the views of one page and day to its row, making the row on the first view of the day; on
// the caller's transaction when it has one.
void writeCount(platform::ado::Connection& connection, const HitKey& key, const HitCount& count);

// Takes a turn of writing what waits in `backlog` for `store` through `connection` (which is
// outside a transaction). False when the database refused the turn, which then waits again; true
// also when there was no turn to take (nothing waiting, another writer's turn, or one too recent).
bool writeWaitingHits(HitBacklog& backlog, platform::ado::Connection& connection, const std::string& store,
                      HitBacklog::Turn turn);

}  // namespace vorpix::pageserver
