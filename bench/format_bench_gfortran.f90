! The writes of format_bench.cpp done by gfortran's runtime: one internal
! write per value into a character variable, timed per item.
!   gfortran -O2 -o format_bench_gfortran bench/format_bench_gfortran.f90
program format_bench_gfortran
  implicit none
  integer, parameter :: n_values = 4096, n_writes = 600000
  real(8) :: values(0:n_values - 1)
  character(len=64) :: buf
  integer :: i
  integer(8) :: t0, t1, rate, checksum
  real(8) :: c0, c1

  do i = 0, n_values - 1
    values(i) = sin(dble(i)) * 10d0**(mod(dble(i) * 0.37d0, 12d0) - 6d0)
  end do

  checksum = 0
  call system_clock(t0, rate)
  call cpu_time(c0)
  do i = 0, n_writes - 1
    write(buf, '(E13.5)') values(mod(i, n_values))
    checksum = checksum + ichar(buf(13:13))
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'E13.5 write:        ', 1d9 * dble(t1 - t0) / dble(rate) / n_writes, ' ns/item wall', &
      1d9 * (c1 - c0) / n_writes, ' ns/item cpu'

  call system_clock(t0)
  call cpu_time(c0)
  do i = 0, n_writes - 1
    write(buf, '(F8.2)') values(mod(i, n_values))
    checksum = checksum + ichar(buf(8:8))
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'F8.2 write:         ', 1d9 * dble(t1 - t0) / dble(rate) / n_writes, ' ns/item wall', &
      1d9 * (c1 - c0) / n_writes, ' ns/item cpu'

  call system_clock(t0)
  call cpu_time(c0)
  do i = 0, n_writes - 1
    write(buf, *) values(mod(i, n_values))
    checksum = checksum + ichar(buf(20:20))
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'list-directed real: ', 1d9 * dble(t1 - t0) / dble(rate) / n_writes, ' ns/item wall', &
      1d9 * (c1 - c0) / n_writes, ' ns/item cpu'

  call system_clock(t0)
  call cpu_time(c0)
  do i = 0, n_writes / 3 - 1
    write(buf, '(2X,F8.2,6X,F8.2,6X, E13.5)') values(mod(3 * i, n_values - 3)), &
        values(mod(3 * i, n_values - 3) + 1), values(mod(3 * i, n_values - 3) + 2)
    checksum = checksum + ichar(buf(10:10))
  end do
  call system_clock(t1)
  call cpu_time(c1)
  print '(A,F8.1,A,F8.1,A)', 'report row:         ', 1d9 * dble(t1 - t0) / dble(rate) / (n_writes / 3), ' ns/row wall', &
      1d9 * (c1 - c0) / (n_writes / 3), ' ns/row cpu'
  print '(A,I0)', 'checksum ', checksum
end program
