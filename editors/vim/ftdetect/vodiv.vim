" MML sources for vodiv and the compiler zrk.
autocmd BufRead,BufNewFile *.upi,*.uvi,*.uzi,*.UPI,*.UVI,*.UZI setfiletype vodiv
