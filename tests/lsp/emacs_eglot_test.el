;;; emacs_eglot_test.el --- vodiv-lsp in real Emacs, through eglot  -*- lexical-binding: t -*-

;; Run in batch by CTest: emacs --batch -l ert -l THIS -f ert-run-tests-batch-and-exit,
;; with VODIV_EDITORS naming the editors folder and vodiv-lsp on PATH. A song
;; is opened as Shift_JIS in vodiv-mode, eglot attaches the server, and the
;; tests look at flymake's diagnostics, the hover, the code action and the
;; outline through imenu. Each wait ends as soon as what it waits for has
;; come; its limit, a minute, only ends a hung one, and the failure then says
;; what was waited for.

(require 'ert)
(require 'eglot)
(load (expand-file-name "emacs/vodiv-mode.el" (getenv "VODIV_EDITORS")) nil t)

(load (expand-file-name "../support/emacs_wait.el" (file-name-directory load-file-name)) nil t)

(defun vodiv-test-song (bytes)
  "A fresh folder with song.upi holding BYTES; its name."
  (let ((dir (make-temp-file "vodiv-emacs-" t)))
    (let ((coding-system-for-write 'no-conversion))
      (write-region bytes nil (expand-file-name "song.upi" dir) nil 'silent))
    dir))

(defun vodiv-test-rest-of-line (pos)
  "The text of POS's line from POS on."
  (save-excursion
    (goto-char pos)
    (buffer-substring-no-properties pos (line-end-position))))

;; Opens song.upi holding BYTES in a fresh folder and calls TEST in its
;; buffer; afterwards the server, the buffer and the folder are gone.
(defun vodiv-test-in-song (bytes test)
  (let* ((dir (vodiv-test-song bytes))
         (eglot-sync-connect t)
         (buffer (find-file-noselect (expand-file-name "song.upi" dir))))
    (unwind-protect
        (with-current-buffer buffer
          (funcall test))
      (let ((server (with-current-buffer buffer (eglot-current-server))))
        (when server
          (eglot-shutdown server)))
      (with-current-buffer buffer (set-buffer-modified-p nil))
      (kill-buffer buffer)
      (delete-directory dir t))))

;; Attaches the server to the current buffer and lets flymake check it.
(defun vodiv-test-attach ()
  (apply #'eglot (eglot--guess-contact))
  (vodiv-test-wait "eglot to manage the song" (lambda () (eglot-current-server)))
  ;; Flymake waits for the first command before it checks; batch Emacs runs
  ;; none, so the check is started as that command would.
  (flymake-start))

(ert-deftest vodiv-eglot-diagnostic-hover-and-code-action ()
  ;; "'A ;日本;<tab>{ce}4,10,5 c" and "'A ;ｱｲ;<tab>{ce}4,300 c" in Shift_JIS.
  (vodiv-test-in-song
   (concat "'A ;\x93\xFA\x96\x7B;\t{ce}4,10,5 c\n"
           "'A ;\xB1\xB2;\t{ce}4,300 c\n")
   (lambda ()
     (should (eq major-mode 'vodiv-mode))
     (should (eq (coding-system-base buffer-file-coding-system) 'japanese-cp932))
     (should (equal (buffer-substring-no-properties (point-min) (line-end-position))
                    "'A ;日本;\t{ce}4,10,5 c"))
     (vodiv-test-attach)
     (vodiv-test-wait "flymake's diagnostic" (lambda () (flymake-diagnostics)))
     (let ((diagnostics (flymake-diagnostics)))
       (should (= (length diagnostics) 1))
       (let ((diagnostic (car diagnostics)))
         (should (eq (flymake-diagnostic-type diagnostic) 'eglot-error))
         (should (equal (vodiv-test-rest-of-line (flymake-diagnostic-beg diagnostic))
                        "300 c"))
         (should (equal (buffer-substring-no-properties
                         (flymake-diagnostic-beg diagnostic)
                         (flymake-diagnostic-end diagnostic))
                        "300"))))
     (goto-char (point-min))
     (search-forward "{")
     (backward-char)
     (let ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover
                                   (eglot--TextDocumentPositionParams))))
       (should (string-match-p (regexp-quote "`{ce}4,10,5` → `c4_e10,5,51`")
                               (plist-get (plist-get hover :contents) :value))))
     (eglot-code-actions (point) (+ (point) 10) "refactor.rewrite" t)
     (should (equal (buffer-substring-no-properties (point-min) (line-end-position))
                    "'A ;日本;\tc4_e10,5,51 c")))))

;; Errors on lines 1, 3 and 5, each line checked after the one before failed.
(ert-deftest vodiv-eglot-every-line-with-an-error ()
  (vodiv-test-in-song
   "'A C96 {ce}4,300\n'A {ce}4\n'A {c}\n'A {ceg}4\n'A l#256\n"
   (lambda ()
     (vodiv-test-attach)
     (vodiv-test-wait "flymake's three diagnostics"
                      (lambda () (= (length (flymake-diagnostics)) 3)))
     (should (equal (mapcar (lambda (diagnostic)
                              (let ((beg (flymake-diagnostic-beg diagnostic)))
                                (list (line-number-at-pos beg)
                                      (flymake-diagnostic-type diagnostic)
                                      (vodiv-test-rest-of-line beg))))
                            (sort (flymake-diagnostics)
                                  (lambda (a b) (< (flymake-diagnostic-beg a)
                                                   (flymake-diagnostic-beg b)))))
                    ;; Flymake widens the empty range of 201 to the brace before it.
                    '((1 eglot-error "300") (3 eglot-error "}") (5 eglot-error "l#256")))))))

;; The outline through imenu: the comment at the top, then each part; part
;; A comes back after B, so its run of two lines stands under it.
(ert-deftest vodiv-eglot-imenu-lists-each-part ()
  (vodiv-test-in-song
   "; Demo\n'A c\n'A d\n'B e\n'A f\n"
   (lambda ()
     (vodiv-test-attach)
     (let ((index (funcall imenu-create-index-function)))
       (should (equal (mapcar (lambda (group)
                                (cons (car group)
                                      (mapcar (lambda (entry)
                                                (if (consp (cdr entry))
                                                    (cons (car entry) (mapcar #'car (cdr entry)))
                                                  (car entry)))
                                              (cdr group))))
                              index)
                      '(("File" "Demo") ("Module" ("A" "lines 2–3") "A" "B"))))))))

;;; emacs_eglot_test.el ends here
