;;; emacs_compile_test.el --- vodiv-check in real Emacs: the mode and M-x compile  -*- lexical-binding: t -*-

;; Run in batch by CTest: emacs --batch -l ert -l THIS -f ert-run-tests-batch-and-exit,
;; with VODIV_EDITORS naming the editors folder and vodiv-check on PATH.
;; Each wait ends as soon as what it waits for has come; its limit, a
;; minute, only ends a hung one, and the failure then says what was waited for.

(require 'ert)
(load (expand-file-name "emacs/vodiv-mode.el" (getenv "VODIV_EDITORS")) nil t)

(load (expand-file-name "../support/emacs_wait.el" (file-name-directory load-file-name)) nil t)

(defmacro vodiv-test-in-folder (files &rest body)
  "Run BODY in a fresh folder holding FILES, (NAME . BYTES) each."
  (declare (indent 1))
  `(let* ((dir (file-name-as-directory (make-temp-file "vodiv-emacs-" t)))
          (default-directory dir))
     (unwind-protect
         (progn
           (dolist (file ,files)
             (let ((coding-system-for-write 'no-conversion))
               (write-region (cdr file) nil (expand-file-name (car file) dir) nil 'silent)))
           ,@body)
       (dolist (buffer (buffer-list))
         (when (string-prefix-p dir (or (buffer-file-name buffer) ""))
           (with-current-buffer buffer (set-buffer-modified-p nil))
           (kill-buffer buffer)))
       (delete-directory dir t))))

(ert-deftest vodiv-mode-is-chosen-for-songs ()
  (vodiv-test-in-folder '(("a.upi" . "'A c\n") ("B.UVI" . "'A c\n") ("c.uzi" . "'A c\n")
                          ("d.txt" . "'A c\n"))
    (dolist (name '("a.upi" "B.UVI" "c.uzi"))
      (with-current-buffer (find-file-noselect name)
        (should (eq major-mode 'vodiv-mode))
        (should (equal compile-command (concat "vodiv-check " name)))))
    (with-current-buffer (find-file-noselect "d.txt")
      (should-not (eq major-mode 'vodiv-mode)))))

;; The classes of the Vim syntax file, at the same places of the same text.
(ert-deftest vodiv-mode-highlights-as-the-vim-syntax ()
  (vodiv-test-in-folder
      '(("song.uzi" . "; title ;\n'\" a \\\" string\nstill \" 'D C96 l8. {ce}4,10,5 {+f} ;c; d\n"))
    (with-current-buffer (find-file-noselect "song.uzi")
      (font-lock-ensure)
      (should (equal (mapcar (lambda (place)
                               (goto-char (point-min))
                               (forward-line (1- (car place)))
                               (forward-char (1- (cdr place)))
                               (get-text-property (point) 'face))
                             '((1 . 3) (2 . 5) (3 . 1) (3 . 9) (3 . 12) (3 . 16) (3 . 20)
                               (3 . 24) (3 . 29) (3 . 31) (3 . 34) (3 . 37) (3 . 40)))
                     '(font-lock-comment-face font-lock-string-face font-lock-string-face
                       font-lock-preprocessor-face font-lock-keyword-face
                       font-lock-keyword-face font-lock-builtin-face font-lock-constant-face
                       font-lock-constant-face font-lock-type-face font-lock-type-face
                       font-lock-comment-face nil))))))

;; A comment without its closing `;' ends with its line; M-; writes one.
(ert-deftest vodiv-mode-comments ()
  (vodiv-test-in-folder '(("song.upi" . "'A c ;open\n'A {ce}4 ;shut; c\n"))
    (with-current-buffer (find-file-noselect "song.upi")
      (should (equal (mapcar (lambda (text)
                               (goto-char (point-min))
                               (search-forward text)
                               (and (nth 4 (save-excursion (syntax-ppss (match-beginning 0))))
                                    t))
                             '("open" "{ce}4" "shut" " c\n"))
                     '(t nil t nil)))
      (goto-char (point-max))
      (insert "'A c")
      (comment-dwim nil)
      (should (nth 4 (syntax-ppss)))
      (should (string-match-p "\\`'A c[ \t]+; +;\\'"
                              (buffer-substring-no-properties (line-beginning-position)
                                                              (point-max)))))))

;; M-x compile runs vodiv-check; each of its lines jumps to the character
;; it names, after Japanese text, half-width katakana and a tab.
(ert-deftest vodiv-compile-jumps-to-the-character ()
  ;; "'A ;日本;<tab>l3 c" and "'A ;ｱｲ; ;ピッチ;<tab>{ce}#300 c" in Shift_JIS.
  (vodiv-test-in-folder
      '(("song.upi" . "'A ;\x93\xFA\x96\x7B;\tl3 c\n'A ;\xB1\xB2; ;\x83\x73\x83\x62\x83\x60;\t{ce}#300 c\n"))
    (let ((song (find-file-noselect "song.upi")))
      (with-current-buffer song
        (should (eq (coding-system-base buffer-file-coding-system) 'japanese-cp932))
        (compile compile-command))
      (let ((compilation (get-buffer "*compilation*")))
        (vodiv-test-wait "vodiv-check to end under M-x compile"
                         (lambda () (not (get-buffer-process compilation))))
        (should (equal (mapcar (lambda (_)
                                 (with-current-buffer compilation (compilation-next-error 1)
                                                      (compile-goto-error))
                                 (with-current-buffer song
                                   (list (line-number-at-pos)
                                         (buffer-substring-no-properties (point)
                                                                         (line-end-position)))))
                               '(1 2))
                       '((1 "l3 c") (2 "300 c"))))))))

;;; emacs_compile_test.el ends here
