// SPDX-License-Identifier: MIT
// The preview window: the current row's ROM named, its match shown large, and its candidates as
// thumbnails to choose from. It shows what it is given; which row, and when, is
// PreviewController's.
#pragma once

#include "ui/list/result_list_model.h"
#include "ui/preview/image_loader.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QLabel;
class QGridLayout;
class QToolButton;

/// A window beside the main window that names the current row's ROM above its matched source
/// file, shown large, and the row's ranked candidates as numbered thumbnails with their scores
/// and names, all of them in sight at once. A click on a thumbnail, or its number key, chooses
/// that candidate. Files are read off the user-interface thread; the window never waits for
/// them.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget* owner);

    /// Shows the row: `sourceFolder` is the folder of the source files as bytes, ending in '/';
    /// `row` the row, or nullptr when there is none. Only copies are kept of either. Returns
    /// at once; the pictures follow as they are decoded.
    void ShowRow(const std::string& sourceFolder, const ListRow* row);

    /// Reads the matches of rows the user is likely to show next, so that they show at once;
    /// after everything the row shown needs. Each from the folder `folderOf` gives for its row (in
    /// a collection, its own pair's art folder), else from the source folder of the row shown.
    void Prefetch(std::span<const ListRow* const> rows,
                  const std::function<const std::string&(const ListRow&)>& folderOf = nullptr);

    /// True while the row shown still waits for a picture or a thumbnail.
    bool IsLoading() const;

signals:
    /// The user clicked a thumbnail or pressed its number key (1-9).
    void candidateChosen(const QByteArray& fileName);
    /// The large view now shows the match of the current row: decoded, or described. From
    /// within ShowRow when the picture was in the cache.
    void imageShown();
    /// The window was hidden, by its close box or otherwise.
    void hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// One file the window shows, and the request that reads it.
    struct Slot {
        QByteArray fileName; ///< no folder; empty for no file
        float score = 0.0F;
        QSize box;                    ///< device pixels the file was last asked for in
        ImageLoader::Ticket ticket{}; ///< the request under way; 0 for none
        bool shown = false;
        bool isMatch = false; ///< the thumbnail of the match itself
    };

    void CreateControls();
    QWidget* CreateThumbGrid();
    QToolButton* AddThumbButton(int index);
    void ShowMessage(const QString& text);
    /// The ROM's name in the header, cut short in its middle to the header's width.
    void ShowRomName();
    /// Sizes the thumbnails to the grid's width, all columns in sight, and fits their names to it.
    void FitThumbs();
    void ShowThumbText(std::size_t index);
    void ShowCandidates(const std::vector<tallowick::Candidate>& candidates);
    void SyncChecks();
    void ChooseCandidate(std::size_t index);

    void RequestFiles();
    void RequestPicture();
    void RequestThumb(std::size_t index);
    void OnLoaded(ImageLoader::Ticket ticket, const LoadedFile& file);
    void ShowPictureFile(const LoadedFile& file);
    void ShowThumbFile(std::size_t index, const LoadedFile& file);

    QSize PictureBox() const;
    QSize ThumbBox() const;
    QIcon TypeIcon(const LoadedFile& file) const;

    ImageLoader* m_loader;                    ///< Qt child
    QLabel* m_romName;                        ///< Qt child
    QLabel* m_picture;                        ///< Qt child
    QLabel* m_name;                           ///< Qt child
    QLabel* m_details;                        ///< Qt child
    QWidget* m_grid;                          ///< holds the thumbnails; Qt child
    QGridLayout* m_thumbLayout;               ///< of m_grid; Qt child
    std::vector<QToolButton*> m_thumbButtons; ///< Qt children, reused from row to row
    QTimer m_resizeSettle;                    ///< decodes again once a resize pauses
    int m_thumbTextWidth = 0;                 ///< pixels a line of a thumbnail's name takes

    QString m_romNameText; ///< whole
    QByteArray m_folder;
    Slot m_match;
    std::vector<Slot> m_thumbs; ///< one per candidate, in rank order
};
