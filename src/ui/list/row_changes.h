// SPDX-License-Identifier: MIT
// One call to follow every change of a model's rows, for the parts that redo their work however
// the rows changed: the counts line and the preview.
#pragma once

#include <QAbstractItemModel>

/// Calls `slot` of `receiver` after every change of `model`'s rows: rows added, removed,
/// changed, moved, or all of them at once.
template <typename Receiver, typename Slot>
void ConnectToRowChanges(const QAbstractItemModel& model, Receiver* receiver, Slot slot) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, receiver, slot);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, receiver, slot);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, receiver, slot);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, receiver, slot);
    QObject::connect(&model, &QAbstractItemModel::modelReset, receiver, slot);
}
