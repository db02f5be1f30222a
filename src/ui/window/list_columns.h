// SPDX-License-Identifier: MIT
// The result list's columns as the user left them (widths, hidden columns, order), put back at
// the next start. Apart from the settings, since it works on the list's header, and the
// settings room knows no widget of the list.
#pragma once

class CSortListCtrl;

/// Gives the list's columns the widths, visibility and order kept, if any, over the widths the
/// list read at start. Columns the list has gained since they were kept keep the width,
/// visibility and place they have.
void RestoreKeptColumns(CSortListCtrl& list);
/// Keeps the list's columns as they stand for the next run.
void KeepColumns(const CSortListCtrl& list);
