#pragma once

#include <QFileDialog>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "gui/vcl/FileDialogs.h"

namespace vindrel {

// The stored filter pairs as Qt's "description (patterns)" name filters.
QStringList QtNameFilters(const std::vector<TFilterPair>& filters);
// A QFileDialog set up as a request asks; and the choice it was closed with.
void SetUpFileDialog(QFileDialog& dialog, const TFileDialogRequest& request);
std::optional<TFileDialogAnswer> FileDialogAnswer(const QFileDialog& dialog);

}  // namespace vindrel
