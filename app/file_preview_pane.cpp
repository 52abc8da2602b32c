/*
 * Shows a small preview of a chosen file without stalling the dialog. ShowFile runs on the
 * window's thread: it numbers each request and hands the path to a worker thread through a
 * mutex-guarded slot that holds only the latest request. The worker reads the file and posts the
 * result back, and Deliver drops any result whose number is no longer the latest. requested_ and
 * shown_ tell whether a result is still on its way.
 */
#include "app/file_preview_pane.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/display_image.h"
#include "imagefiles/file_preview.h"

namespace mondoray {

namespace {

// Both the fixed size of the picture label and the largest side asked of ReadFilePreview, so the
// result fits the label.
constexpr int kPreviewSide = 200;

}  // namespace

FilePreviewPane::FilePreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FilePreview"));
  picture_ = new QLabel(this);
  picture_->setFixedSize(kPreviewSide, kPreviewSide);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setAccessibleName(tr("Vorschau"));
  caption_ = new QLabel(this);
  caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  caption_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture_);
  layout->addWidget(caption_);
  layout->addStretch();
  // Started as the constructor's last step, when the labels and the guarded slot exist for Work to
  // use.
  worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

FilePreviewPane::~FilePreviewPane() {
  // Stopping ends the wait in Work, whose stop_token wait then returns false; the jthread's own
  // destructor then joins the thread.
  worker_.request_stop();
  wake_.notify_all();
}

void FilePreviewPane::ShowFile(const QString& path) {
  // The list's current file and the name field often name the same file in turn.
  if (requested_ != 0 && path == path_) return;
  path_ = path;
  ++requested_;
  picture_->clear();
  caption_->clear();
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    // Nothing to read, so the request counts as shown at once and Pending turns false.
    shown_ = requested_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    // A request not yet taken by the worker is overwritten, so only the newest path is read.
    next_ = path;
    nextGeneration_ = requested_;
  }
  wake_.notify_all();
}

void FilePreviewPane::Work(std::stop_token stop) {
  for (;;) {
    QString path;
    quint64 generation = 0;
    {
      std::unique_lock lock(mutex_);
      // Returns only on a stop request or on work; a zero generation means the slot is empty.
      if (!wake_.wait(lock, stop, [this] { return nextGeneration_ != 0; })) return;
      path = next_;
      generation = nextGeneration_;
      // Marks the slot as taken, so the next wait sleeps until ShowFile fills it again.
      nextGeneration_ = 0;
    }
    std::shared_ptr<FilePreview> preview;
    try {
      preview = std::make_shared<FilePreview>(
          ReadFilePreview(QFile::encodeName(path).toStdString(), kPreviewSide, [this] {
            if (OnWholeDecode) OnWholeDecode();
          }));
    } catch (...) {
      // Unreadable: nothing is shown.
    }
    // A stop request is checked again after the slow read, so a closing pane posts nothing more.
    if (stop.stop_requested()) return;
    // Runs on the window's thread; Qt drops it if the pane is gone by then.
    QMetaObject::invokeMethod(this, [this, generation, preview] { Deliver(generation, preview); }, Qt::QueuedConnection);
  }
}

void FilePreviewPane::Deliver(quint64 generation, const std::shared_ptr<FilePreview>& preview) {
  // Example: files A then B are requested as generations 1 and 2; when A's result arrives,
  // requested_ is already 2, so it is dropped.
  if (generation != requested_) return;  // overtaken by a newer selection
  shown_ = generation;
  if (!preview) return;
  const QImage image = DisplayImage(preview->picture);
  if (image.isNull()) return;
  picture_->setPixmap(QPixmap::fromImage(image));
  caption_->setText(tr("%1 × %2 Pixel\n%3").arg(preview->width).arg(preview->height).arg(QString::fromStdString(preview->format)));
}

}  // namespace mondoray
