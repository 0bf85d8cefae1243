#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/base/threads/OrderedWork.h"
#include "core/base/threads/Spares.h"
#include "core/texts/EditorLines.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/ScriptBlock.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// A long run of rows appended to a script as TRowExpansion appends them, with the expanding
// done on several threads. The rows come in jobs: next() gives the next job on the caller's
// thread (none at the end); append_rows(job, expansion) appends the job's rows through
// expansion, and append_rows_here(job, expansion) does the same on the caller's thread, where
// it may also follow each row (a gauge); done(job) follows each job on the caller's thread once
// its rows are in the script, in the order the jobs came, and may take what the job holds for
// the next one.
//
// A job is expanded with append_rows on a thread of its own into a TScriptBlock, from a copy of
// the template's lines taken at the start, and the block then goes to the script as appending
// its lines one by one would add them (TScriptBlock::AppendTo): a line that is not whole among
// them too, so that every job is expanded once. A job whose expansion fails there is expanded
// again with append_rows_here into the script itself, so that a failure ends the run where it
// would, with the lines before it appended. append_rows must therefore read only what nobody
// changes during the run (the job, and data that stay as they are). The script is written on
// the caller's thread alone, and must be empty or end in a line break at the start. A template
// whose lines may change while it is read (IEditorLines::LinesStayAsRead), or that is the
// script itself, is read anew for every row: every job then goes row by row on the caller's
// thread.
class TBlockExpansion {
 public:
  TBlockExpansion(const IEditorLines& script_template, IEditorLines& script);

  // threads: the most to start (TOrderedWork::Run); with none, every job goes row by row on the
  // caller's thread.
  template <class Next, class AppendRows, class AppendRowsHere, class Done>
  void Run(Next&& next, AppendRows&& append_rows, AppendRowsHere&& append_rows_here, Done&& done,
           std::size_t threads = TOrderedWork::Threads());

 private:
  const IEditorLines& script_template_;
  IEditorLines& script_;
  bool copied_ = false;  // the template's lines are in template_copy_
  TTextLines template_copy_;
  std::atomic<std::size_t> block_room_{0};  // the size of a block's text lately
  // The texts of blocks in the script already, their room kept for the blocks still to come (a
  // block a job, made and let go again and again, costs the system more than the copying).
  TSpares<std::string> spare_texts_;
};

template <class Next, class AppendRows, class AppendRowsHere, class Done>
void TBlockExpansion::Run(Next&& next, AppendRows&& append_rows, AppendRowsHere&& append_rows_here,
                          Done&& done, std::size_t threads) {
  using Job = typename std::invoke_result_t<Next&>::value_type;
  TRowExpansion expansion(script_template_, script_);
  if (!copied_ || threads == 0) {
    while (std::optional<Job> job = next()) {
      append_rows_here(std::as_const(*job), expansion);
      done(*job);
    }
    return;
  }
  struct Expanded {
    Job job;
    std::optional<TScriptBlock> block;  // none where the job failed
  };
  TOrderedWork::Run(
      next,
      [this, &append_rows](Job& job) {
        Expanded expanded{std::move(job), std::nullopt};
        try {
          const TTextLines script_template = template_copy_;
          TScriptBlock block(spare_texts_.Take());
          // Jobs come in about the same size: room for the last one's text and a little more,
          // made once, instead of the text growing step by step into fresh memory.
          const std::size_t room = block_room_.load(std::memory_order_relaxed);
          block.ExpectAppends(room + room / 16);
          TRowExpansion block_expansion(script_template, block, TRowExpansion::TTemplate::kFixed);
          append_rows(std::as_const(expanded.job), block_expansion);
          block_room_.store(block.Text().size(), std::memory_order_relaxed);
          expanded.block = std::move(block);
        } catch (...) {
          // Failed: the caller's thread takes it row by row, up to the failure.
        }
        return expanded;
      },
      [this, &append_rows_here, &done, &expansion](Expanded expanded) {
        if (expanded.block) {
          spare_texts_.GiveBack(expanded.block->AppendTo(script_));
        } else {
          append_rows_here(std::as_const(expanded.job), expansion);
        }
        done(expanded.job);
      },
      threads);
}

}  // namespace vindrel
