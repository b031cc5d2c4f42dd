;;; emacs_wait.el --- the wait of the Emacs tests  -*- lexical-binding: t -*-

;; Loaded by each Emacs test. Each wait ends as soon as what it waits for has
;; come; its limit, a minute, only ends a hung one, and the failure then says
;; what was waited for.

(require 'ert)

(defconst vodiv-test-limit 60 "Seconds that one wait may last.")

(defun vodiv-test-wait (what ready)
  "Let Emacs run until READY returns non-nil; fail naming WHAT at the limit."
  (let ((deadline (+ (float-time) vodiv-test-limit)))
    (while (not (funcall ready))
      (when (> (float-time) deadline)
        (ert-fail (format "waited %d s in vain for %s" vodiv-test-limit what)))
      (accept-process-output nil 0.05))))

(provide 'emacs_wait)

;;; emacs_wait.el ends here
