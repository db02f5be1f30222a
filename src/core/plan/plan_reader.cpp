// SPDX-License-Identifier: MIT
// The plan's side of the format readers, and the store its names live in; see plan_reader.h.
#include "plan/plan_reader.h"

#include "formats/csv_format.h"
#include "formats/json_format.h"
#include "formats/text_lines.h"
#include "formats/tsv_format.h"
#include "layouts/systems.h"
#include "output/text_encoders.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace tallowick {

namespace {

constexpr std::size_t kNameBlockBytes = std::size_t{1} << 20;

// Takes the rows a reader gives into the plan: an empty New Name proposed as a lookup would,
// one that ends otherwise than its match warned of, a row that would lead out of the folders
// refused.
class PlanRows final : public NameRowSink {
public:
    PlanRows(Plan& plan, PlanLayouts layouts) : m_plan(plan), m_layouts(layouts) {}

    void Row(std::size_t line, std::string_view romName, std::string_view closestMatch,
             std::string_view newName, const LayoutFields& layout) override {
        auto rowLayout = TakeLayout(layout);
        if (auto* problem = std::get_if<std::string>(&rowLayout)) {
            m_plan.problems.push_back({line, std::move(*problem)});
            return;
        }
        const bool proposed = newName.empty() && !closestMatch.empty();
        if (proposed) {
            newName = m_plan.names.Keep(std::string(BaseNameOf(romName)) +
                                        std::string(ExtensionOf(closestMatch)));
        }
        if (auto problem = UnusableRow(closestMatch, newName)) {
            m_plan.problems.push_back({line, std::move(*problem)});
            return;
        }
        if (!proposed && !closestMatch.empty() &&
            !EqualIgnoringAsciiCase(ExtensionOf(newName), ExtensionOf(closestMatch))) {
            m_plan.warnings.push_back({line, "the new name '" + MessageText(newName) +
                                                 "' does not end as its closest match '" +
                                                 MessageText(closestMatch) +
                                                 "' does; it is copied as written"});
        }
        m_plan.lines.push_back(line);
        m_plan.romNames.push_back(romName);
        m_plan.copies.push_back({closestMatch, newName});
        if (m_layouts == PlanLayouts::PerRow) {
            m_plan.rowLayouts.push_back(std::get<PlanLayout>(rowLayout));
        }
    }

    std::string_view Keep(std::string_view name) override { return m_plan.names.Keep(name); }

    void Problem(std::size_t line, std::string reason) override {
        m_plan.problems.push_back({line, std::move(reason)});
    }

private:
    // Takes what the row says it was laid out by as the plan's, and gives it; or why the row
    // cannot be.
    std::variant<PlanLayout, std::string> TakeLayout(const LayoutFields& fields) {
        if (fields.Empty()) {
            return PlanLayout{};
        }
        auto read = ReadLayout(fields);
        if (auto* problem = std::get_if<std::string>(&read)) {
            return std::move(*problem);
        }
        const PlanLayout& layout = std::get<PlanLayout>(read);
        if (!m_plan.layout) {
            m_plan.layout = layout;
        } else if (m_layouts == PlanLayouts::PerRow && layout.layout != m_plan.layout->layout) {
            return "the row is laid out for " + MessageText(fields.layout) +
                   ", the rows before it for " + std::string(LayoutName(m_plan.layout->layout)) +
                   ": a plan is laid out for one front end";
        } else if (m_layouts == PlanLayouts::One && layout != *m_plan.layout) {
            return "the row is laid out for " + Described(fields) + ", the rows before it for " +
                   Described(*m_plan.layout) + ": a plan is laid out one way";
        }
        return layout;
    }

    static std::variant<PlanLayout, std::string> ReadLayout(const LayoutFields& fields) {
        PlanLayout layout;
        if (!fields.layout.empty()) {
            const auto named = LayoutNamed(fields.layout);
            if (!named) {
                return "the layout '" + MessageText(fields.layout) +
                       "' is none of those tallowick-cli --layouts lists";
            }
            layout.layout = *named;
        }
        if (!fields.system.empty()) {
            layout.system = BuiltInSystems().Named(fields.system);
            if (layout.system == nullptr) {
                return "the system '" + MessageText(fields.system) +
                       "' is none of the table of systems";
            }
        }
        if (!fields.media.empty()) {
            layout.media = MediaTypeNamed(fields.media);
            if (!layout.media) {
                return "the media type '" + MessageText(fields.media) +
                       "' is none of those tallowick-cli --layouts lists";
            }
        }
        return layout;
    }

    static std::string Described(const LayoutFields& fields) {
        return MessageText(fields.layout) + ", " + MessageText(fields.system) + ", " +
               MessageText(fields.media);
    }

    static std::string Described(const PlanLayout& layout) {
        return std::string(LayoutName(layout.layout)) + ", " +
               (layout.system != nullptr ? layout.system->id : std::string()) + ", " +
               std::string(layout.media ? MediaTypeName(*layout.media) : std::string_view());
    }

    Plan& m_plan;
    PlanLayouts m_layouts;
};

// A plan that cannot be read to its end (`error` says where and why) may be cut short or
// garbled: none of it is copied.
void RefuseWholeFor(Plan& plan, std::optional<PlanProblem> error) {
    if (!error) {
        return;
    }
    plan.lines.clear();
    plan.romNames.clear();
    plan.copies.clear();
    plan.warnings.clear();
    plan.layout.reset();
    plan.rowLayouts.clear();
    plan.problems = {std::move(*error)};
    plan.refusedWhole = true;
}

} // namespace

std::string& NameStore::Adopt(std::string text) {
    m_adopted.push_back(std::make_unique<std::string>(std::move(text)));
    return *m_adopted.back();
}

std::string_view NameStore::Keep(std::string_view name) {
    // Appended within a block's capacity, a name never moves. Names go only into blocks of
    // their own: an adopted text may still be being read.
    if (m_kept.empty() || m_kept.back()->capacity() - m_kept.back()->size() < name.size()) {
        auto block = std::make_unique<std::string>();
        block->reserve(std::max(kNameBlockBytes, name.size()));
        m_kept.push_back(std::move(block));
    }
    std::string& block = *m_kept.back();
    const std::size_t at = block.size();
    block.append(name);
    return std::string_view(block).substr(at, name.size());
}

std::optional<std::string> UnusableRow(std::string_view closestMatch, std::string_view newName) {
    if (closestMatch.empty()) {
        return std::nullopt; // no match: passed over like any such row
    }
    if (const auto problem = PlainFileNameError(closestMatch)) {
        return "the closest match '" + MessageText(closestMatch) + "' cannot be used: " + *problem;
    }
    if (const auto problem = PlainFileNameError(newName)) {
        return "the new name '" + MessageText(newName) + "' cannot be used: " + *problem;
    }
    return std::nullopt;
}

Plan ReadPlan(std::string text, RowFormat format, PlanLayouts layouts) {
    Plan plan;
    PlanRows rows(plan, layouts);
    switch (format) {
    case RowFormat::Tsv:
        ReadTsvNames(plan.names.Adopt(std::move(text)), rows);
        break;
    case RowFormat::Csv:
        RefuseWholeFor(plan, ReadCsvNames(plan.names.Adopt(std::move(text)), rows));
        break;
    case RowFormat::Json:
        // The names are copied out of the text: it goes.
        RefuseWholeFor(plan, ReadJsonNames(text, rows));
        break;
    case RowFormat::JsonLines:
        ReadJsonLinesNames(text, rows);
        break;
    case RowFormat::Table:
        // Written for a person only: DetectRowFormat never tells it, --plan-format refuses it.
        rows.Problem(1, "a table is no plan: write it as tsv, csv or json");
        break;
    }
    return plan;
}

} // namespace tallowick
